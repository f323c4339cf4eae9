#!/usr/bin/env bash
# The frame-input adapter at 1280x720 (250 frames, libx264 veryfast) against the
# ffmpeg CLI reading the same raw frames from a pipe; each once untimed to warm up, then three times;
# best time kept.
set -euo pipefail
: "${BIN:?run through bench/run.sh}"
cmake --build "$BUILD" --target bench_frameinput >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 - "$BIN/bench_frameinput" "$work" <<'PY'
import subprocess, sys, time, os
exe, work = sys.argv[1], sys.argv[2]
n = "250"
opts = ["-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"]
def ours():
    t = time.monotonic()
    subprocess.run([exe, os.path.join(work, "ours.mp4"), n] + opts, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t
def ref():
    t = time.monotonic()
    dump = subprocess.Popen([exe, "--dump", n], stdout=subprocess.PIPE)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1280x720",
                    "-r", "25", "-i", "-"] + opts + [os.path.join(work, "ref.mp4")],
                   stdin=dump.stdout, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    dump.stdout.close()
    dump.wait()
    return time.monotonic() - t
o, r = [], []
ours()
ref()
for _ in range(3):
    o.append(ours())
    r.append(ref())
print(f"engine: {min(o):.2f}s  ffmpeg: {min(r):.2f}s  (cores: {os.cpu_count()})")
print(f"frameinput ratio={min(o) / min(r):.3f}")
PY
