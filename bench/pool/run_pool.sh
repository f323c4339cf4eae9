#!/usr/bin/env bash
# Compares: eight 10-second 1080p clips with sound converted to MP4 H.264/AAC
# by Zentor's encoder pool (no window) with $1 encoders, against the ffmpeg CLI
# converting the same files with the same options, as many at a time as the
# pool has encoders. With one encoder ffmpeg converts them one after another
# and picks its own thread counts. With more, ffmpeg runs that many processes
# at once, each given the pool's share of the cores for its decoder and
# encoder ("-threads" before and after the input, as the pool sets both).
# Each side once untimed to warm up, then three times taking turns; best time kept.
set -euo pipefail
: "${BIN:?run through bench/run.sh}"
encoders="$1"
name="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/ours" "$work/ref"
for i in 1 2 3 4 5 6 7 8; do
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=10" \
    -f lavfi -i "sine=frequency=$((200 + 50 * i)):sample_rate=48000:duration=10" -ac 2 \
    -c:v libx264 -preset ultrafast -qp 20 -c:a aac -b:a 192k "$work/in/clip$i.mp4"
done
python3 - "$BIN/bench_pool" "$work" "$encoders" "$name" <<'PY'
import glob, os, re, subprocess, sys, time
from concurrent.futures import ThreadPoolExecutor
exe, work, encoders, name = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
inputs = sorted(glob.glob(os.path.join(work, "in", "*.mp4")))
def ours():
    for f in glob.glob(os.path.join(work, "ours", "*")): os.remove(f)
    t = time.monotonic()
    r = subprocess.run([exe, str(encoders), os.path.join(work, "ours")] + inputs,
                       check=True, capture_output=True, text=True)
    return time.monotonic() - t, r.stdout
def convert(job):
    i, f, before, opts = job
    subprocess.run(["ffmpeg", "-v", "error", "-y"] + before + ["-i", f] + opts +
                   [os.path.join(work, "ref", "clip%d.mp4" % (i + 1))],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
def ref(before, opts):
    t = time.monotonic()
    with ThreadPoolExecutor(max_workers=encoders) as pool:
        list(pool.map(convert, [(i, f, before, opts) for i, f in enumerate(inputs)]))
    return time.monotonic() - t
t0, out = ours()
opts = re.search(r"^options=(.*)$", out, re.M).group(1).split()
# ffmpeg's AAC encoder needs no "-astrict"; the option text quotes the filter chain.
# The pool's thread share per encoder (on few cores one thread, which its
# option text leaves unnamed) is given to each reference process alike.
threads = re.search(r"^threads=(\d+)$", out, re.M).group(1)
clean, skip = [], 0
for o in opts:
    if skip: skip -= 1; continue
    if o in ("-threads", "-astrict"):
        skip = 1
        continue
    clean.append(o.strip('"'))
before = []
if encoders > 1:
    before, clean = ["-threads", threads], clean + ["-threads", threads]
ref(before, clean)
o_times, r_times = [], []
for _ in range(3):
    o_times.append(ours()[0])
    r_times.append(ref(before, clean))
o, r = min(o_times), min(r_times)
print("options:", " ".join(before + ["-i", "IN"] + clean))
peer = "one after another" if encoders == 1 else f"{encoders} at a time"
print(f"pool ({encoders} encoders): {o:.2f}s  ffmpeg {peer}: {r:.2f}s  "
      f"(cores: {len(os.sched_getaffinity(0))}, load average: {os.getloadavg()[0]:.1f})")
print(f"{name} ratio={o / r:.3f}")
PY
