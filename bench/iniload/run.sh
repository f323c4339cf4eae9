#!/usr/bin/env bash
# Compares: loading large INI files by our INI reader against Qt's QSettings
# (a compiled INI reader installed by the set-up) loading the same files: 60 MB
# of blank lines, and a million sections of one key each. Each load runs in a
# process of its own; the time compared (processor time of that process) is
# the load plus listing every section and the keys of the last one. Each side
# once untimed to warm up, then three times taking turns; best time kept. Also
# shows the growth of the peak memory against the file's size, and our 1000
# one-key reads of the unchanged file (one load reused). The last line is the
# worse of the two files' ratios (ours / QSettings).
set -euo pipefail
: "${BIN:?run through bench/run.sh}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

head -c $((60 * 1024 * 1024)) /dev/zero | tr '\0' '\n' >"$work/blank.ini"
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "[Section %d]\r\nKey=%d\r\n", i, i }' >"$work/sections.ini"

python3 - "$BIN/bench_iniload" "$work" <<'PY'
import os, re, subprocess, sys
exe, work = sys.argv[1], sys.argv[2]
def run(args):
    out = subprocess.run([exe] + args, capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(out.stderr.strip() or f"bench_iniload {' '.join(args)} failed")
    return {k: float(v) for k, v in re.findall(r"(\w+)=([0-9.]+)", out.stdout)}
worst = 0.0
print(f"{'file':<9} {'reader':<10} {'load_s':>7} {'list_s':>7} {'peak_mb':>8} {'peak_x':>7} {'sections':>8}  reads_s")
for name in ("blank", "sections"):
    path = os.path.join(work, name + ".ini")
    sides = {"ours": [path], "QSettings": ["--qsettings", path]}
    best = {}
    for side, args in sides.items():
        run(args)
    for _ in range(3):
        for side, args in sides.items():
            r = run(args)
            if side not in best or r["load_s"] + r["list_s"] < best[side]["load_s"] + best[side]["list_s"]:
                best[side] = r
    if best["ours"]["sections"] != best["QSettings"]["sections"]:
        sys.exit(f"{name}: the readers found {best['ours']['sections']:.0f} and "
                 f"{best['QSettings']['sections']:.0f} sections; no ratio")
    for side, r in best.items():
        reads = f"{r['reads_s']:.3f}" if side == "ours" else "-"
        print(f"{name:<9} {side:<10} {r['load_s']:7.3f} {r['list_s']:7.3f} {r['peak_mb']:8.1f} "
              f"{r['peak_mb'] / r['size_mb']:7.2f} {r['sections']:8.0f}  {reads}")
    ratio = (best["ours"]["load_s"] + best["ours"]["list_s"]) / (best["QSettings"]["load_s"] + best["QSettings"]["list_s"])
    print(f"{name}: ratio={ratio:.3f}")
    worst = max(worst, ratio)
print(f"load average: {os.getloadavg()[0]:.1f} (cores: {os.cpu_count()})")
print(f"iniload ratio={worst:.3f}")
PY
