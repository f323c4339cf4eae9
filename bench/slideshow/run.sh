#!/usr/bin/env bash
# Compares: the making run without a window against the ffmpeg CLI making the
# same slideshow (20 pictures 1280x720 JPEG, 3 s display + 1 s fade each,
# 25 fps, libx264 veryfast, 80 s of video, a 30 s mp3 looped under it as aac
# 128k stereo 44100 Hz). ffmpeg decodes each picture once and repeats it with
# its loop filter (not a looped picture input, which decodes the picture again
# for every frame), joins the pictures with xfade and loops the music. Each once
# untimed to warm up, then three times taking turns; best time kept. Prints the
# frame counts and the PSNR of ffmpeg's video against ours (the same frames),
# how long the frame composer alone takes, and the load average.
set -euo pipefail
: "${BIN:?run through bench/run.sh}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$BIN/bench_slideshow" --pictures "$work/pics" >/dev/null
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=30" -ac 2 -b:a 192k "$work/music.mp3"
python3 - "$BIN/bench_slideshow" "$work" <<'PY'
import os, re, subprocess, sys, time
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
    # Each picture is decoded once; the loop filter repeats that frame.
    args, graph, last, length = [], [], "[v0]", 5.0
    for i, p in enumerate(pics):
        args += ["-i", p]
        frames = 100 if i == len(pics) - 1 else 125
        graph.append(f"[{i}:v]loop=loop={frames - 1}:size=1,setpts=N/25/TB[v{i}]")
    for i in range(1, len(pics)):
        out = f"[x{i}]"
        graph.append(f"{last}[v{i}]xfade=transition=fade:duration=1:offset={length - 1:.0f}{out}")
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
def psnr(a, b):
    out = subprocess.run(["ffmpeg", "-hide_banner", "-i", a, "-i", b, "-lavfi", "[0:v][1:v]psnr", "-f", "null", "-"],
                         capture_output=True, text=True).stderr
    m = re.search(r"PSNR .*average:(\S+)", out)
    return m.group(1) + " dB" if m else "unknown"
o, r = [], []
ours()
ref()
for _ in range(3):
    o.append(ours())
    r.append(ref())
c = subprocess.run([exe, "--compose", os.path.join(work, "pics")], capture_output=True, text=True, check=True).stdout.strip()
fo, fr = frames(os.path.join(work, "ours.mp4")), frames(os.path.join(work, "ref.mp4"))
print(f"frames: ours {fo}, ffmpeg {fr}")
if fo != fr:
    sys.exit("slideshow: the two videos differ in length; no ratio")
print(f"PSNR of ffmpeg's video against ours: {psnr(os.path.join(work, 'ref.mp4'), os.path.join(work, 'ours.mp4'))}")
print(f"audio seconds: ours {audio(os.path.join(work, 'ours.mp4'))}, ffmpeg {audio(os.path.join(work, 'ref.mp4'))}")
print(f"composer alone: {c}")
print(f"making run: {min(o):.2f}s  ffmpeg: {min(r):.2f}s  (cores: {os.cpu_count()}, "
      f"load average: {os.getloadavg()[0]:.1f})")
print(f"slideshow ratio={min(o) / min(r):.3f}")
PY
