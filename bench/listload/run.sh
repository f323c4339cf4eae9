#!/usr/bin/env bash
# Compares: opening a list of 20,000 slides by the list reader against Python's
# configparser (the standard library's INI parser) reading the same file. The
# list is written as Quillet saves it (UTF-16 INI, one section per slide, all
# naming one small JPEG), then read back through the list reader (every key of
# every slide, each picture checked to exist) and parsed by configparser with
# every value of every section fetched. Best of three runs each, timed inside
# each process; the last line is "listload ratio=<ours/configparser>".
set -euo pipefail
: "${BIN:?run through bench/run.sh}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -y -f lavfi -i "testsrc=size=64x48" -frames:v 1 "$work/slide.jpg"
"$BIN/bench_listload" write 20000 "$work/slide.jpg" "$work/slides.lif"

ours="$("$BIN/bench_listload" read "$work/slides.lif" 3)"
ref="$(python3 - "$work/slides.lif" <<'PY'
import configparser, sys, time
best = None
for _ in range(3):
    t = time.monotonic()
    p = configparser.RawConfigParser(strict=False)
    p.optionxform = str
    with open(sys.argv[1], encoding="utf-16") as f:
        p.read_file(f)
    values = sum(len(p.get(s, k)) for s in p.sections() for k in p.options(s))
    took = time.monotonic() - t
    best = took if best is None else min(best, took)
print("read_s=%.3f sections=%d" % (best, len(p.sections())))
PY
)"
printf '%-13s %s\n' "ours" "$ours" "configparser" "$ref"
o="$(echo "$ours" | sed 's/read_s=\([0-9.]*\).*/\1/')"
r="$(echo "$ref" | sed 's/read_s=\([0-9.]*\).*/\1/')"
echo "load average: $(cut -d' ' -f1 /proc/loadavg) (cores: $(nproc))"
echo "listload ratio=$(python3 -c "print('%.3f' % ($o / $r))")"
