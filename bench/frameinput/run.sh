#!/usr/bin/env bash
# Compares: the frame-input adapter at 1280x720 (250 frames, libx264 veryfast) against
# the ffmpeg CLI reading the same raw frames from a pipe; each once untimed to warm up, then three times;
# best time kept. With --load (bench/run.sh frameinput-load) every core is kept busy by a
# background load during both sides' runs, as on a machine doing other work.
set -euo pipefail
: "${BIN:?run through bench/run.sh}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
load=0
[ "${1:-}" = "--load" ] && load=1
python3 - "$BIN/bench_frameinput" "$work" "$load" <<'PY'
import subprocess, sys, time, os
exe, work, load = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
name = "frameinput-load" if load else "frameinput"
# One busy process per core, at the same priority as the benchmark, for both sides alike.
burners = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(os.cpu_count() if load else 0)]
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
try:
    ours()
    ref()
    for _ in range(3):
        o.append(ours())
        r.append(ref())
finally:
    for b in burners:
        b.kill()
        b.wait()
print(f"engine: {min(o):.2f}s  ffmpeg: {min(r):.2f}s  (cores: {os.cpu_count()}, background load: {len(burners)})")
print(f"{name} ratio={min(o) / min(r):.3f}")
PY
