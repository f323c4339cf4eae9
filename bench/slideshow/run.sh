#!/usr/bin/env bash
# The same slideshow (20 pictures 1280x720 JPEG, 3 s display + 1 s fade each,
# 25 fps, libx264 veryfast, 80 s of video, a 30 s mp3 looped under it as aac
# 128k stereo 44100 Hz) made by the making run without a window and by the
# ffmpeg CLI (looped picture inputs joined with xfade, the music looped); each
# once untimed to warm up, then three times; best time kept. Also prints how
# long the frame composer alone takes for the same frames.
set -euo pipefail
: "${BIN:?run through bench/run.sh}"
cmake --build "$BUILD" --target bench_slideshow >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$BIN/bench_slideshow" --pictures "$work/pics" >/dev/null
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=30" -ac 2 -b:a 192k "$work/music.mp3"
python3 - "$BIN/bench_slideshow" "$work" <<'PY'
import subprocess, sys, time, os
exe, work = sys.argv[1], sys.argv[2]
pics = [os.path.join(work, "pics", f"pic{i:02d}.jpg") for i in range(20)]
music = os.path.join(work, "music.mp3")
enc = ["-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p", "-r", "25",
       "-c:a", "aac", "-b:a", "128k", "-ac", "2", "-ar", "44100", "-t", "80"]
def ours():
    t = time.monotonic()
    subprocess.run([exe, os.path.join(work, "pics"), os.path.join(work, "ours.mp4"), music, "30"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t
def ref():
    # Clip i lasts 5 s (the last 4 s) and overlaps the next by the 1 s fade: 80 s in all.
    args, graph, last, length = [], [], "[0:v]", 5.0
    for i, p in enumerate(pics):
        args += ["-loop", "1", "-framerate", "25", "-t", "4" if i == len(pics) - 1 else "5", "-i", p]
    for i in range(1, len(pics)):
        out = f"[x{i}]"
        graph.append(f"{last}[{i}:v]xfade=transition=fade:duration=1:offset={length - 1:.0f}{out}")
        length += (4.0 if i == len(pics) - 1 else 5.0) - 1
        last = out
    args += ["-stream_loop", "-1", "-i", music]
    t = time.monotonic()
    subprocess.run(["ffmpeg", "-v", "error", "-y"] + args + ["-filter_complex", ";".join(graph), "-map", last,
                                                           "-map", f"{len(pics)}:a"] + enc +
                   [os.path.join(work, "ref.mp4")], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t
def audio(f):
    return subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=duration",
                           "-of", "csv=p=0", f], capture_output=True, text=True).stdout.strip()
def frames(f):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                          "stream=nb_read_packets", "-of", "csv=p=0", f], capture_output=True, text=True).stdout
    return out.strip()
o, r = [], []
ours()
ref()
for _ in range(3):
    o.append(ours())
    r.append(ref())
c = subprocess.run([exe, "--compose", os.path.join(work, "pics")], capture_output=True, text=True, check=True).stdout.strip()
print(f"frames: ours {frames(os.path.join(work, 'ours.mp4'))}, ffmpeg {frames(os.path.join(work, 'ref.mp4'))}")
print(f"audio seconds: ours {audio(os.path.join(work, 'ours.mp4'))}, ffmpeg {audio(os.path.join(work, 'ref.mp4'))}")
print(f"composer alone: {c}")
print(f"making run: {min(o):.2f}s  ffmpeg: {min(r):.2f}s  (cores: {os.cpu_count()})")
print(f"slideshow ratio={min(o) / min(r):.3f}")
PY
