#!/usr/bin/env bash
# Compares: the same transcode (1080p test pattern with sound, 20 s, libx264 veryfast + aac)
# by the engine and by the ffmpeg CLI, each once untimed to warm up, then three times; best time kept.
set -euo pipefail
: "${BIN:?run through bench/run.sh}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -y -f lavfi -i testsrc=size=1920x1080:rate=25:duration=20 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=20 -ac 2 \
  -c:v libx264 -preset ultrafast -qp 18 -c:a aac -b:a 192k "$work/src.mp4"
opts="-c:v libx264 -preset veryfast -c:a aac"
python3 - "$BIN/bench_transcode" "$work" "$opts" <<'PY'
import subprocess, sys, time, os
exe, work, opts = sys.argv[1], sys.argv[2], sys.argv[3].split()
src = os.path.join(work, "src.mp4")
def timed(cmd):
    t = time.monotonic()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t
ours, ref = [], []
timed([exe, src, os.path.join(work, "ours.mp4")] + opts)
timed(["ffmpeg", "-v", "error", "-y", "-i", src] + opts + [os.path.join(work, "ref.mp4")])
for _ in range(3):
    ours.append(timed([exe, src, os.path.join(work, "ours.mp4")] + opts))
    ref.append(timed(["ffmpeg", "-v", "error", "-y", "-i", src] + opts + [os.path.join(work, "ref.mp4")]))
o, r = min(ours), min(ref)
print(f"engine: {o:.2f}s  ffmpeg: {r:.2f}s  (cores: {os.cpu_count()})")
print(f"transcode ratio={o / r:.3f}")
PY
