#!/usr/bin/env bash
# Compares: the making run without a window against the ffmpeg CLI making a
# slideshow of phone photos (4000x3000 noisy JPEG of about 4.7 MB each, every
# third one portrait: stored turned, with its EXIF orientation), 3 s display +
# 1 s fade each, zooming in on the middle, 1280x720 at 25 fps, libx264
# veryfast, no sound. ffmpeg scales each photo to 1.25 times the frame once,
# then runs zoompan and xfade. Ten photos and thirty; each side once untimed to
# warm up, then three runs interleaved; best time kept. The ratio printed last
# is the one of the ten photos (the case where the decoding weighs most).
set -euo pipefail
: "${BIN:?run through bench/run.sh}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$BIN/bench_slideshow" --photos "$work/photos" 30 >/dev/null 2>&1
python3 - "$BIN/bench_slideshow" "$work" <<'PY'
import os, subprocess, sys, time
exe, work = sys.argv[1], sys.argv[2]
photos = os.path.join(work, "photos")
enc = ["-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p", "-r", "25"]

def ours(n):
    t = time.monotonic()
    subprocess.run([exe, "--photo-run", photos, str(n), os.path.join(work, f"ours{n}.mp4")], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t

def ref(n):
    # Clip i lasts 5 s (the last 4 s) and overlaps the next by the 1 s fade.
    args, graph = [], []
    for i in range(n):
        args += ["-i", os.path.join(photos, f"photo{i:02d}.jpg")]
        frames = 100 if i == n - 1 else 125
        graph.append(f"[{i}:v]scale=1600:900:force_original_aspect_ratio=decrease,"
                     f"pad=1600:900:(ow-iw)/2:(oh-ih)/2,setsar=1,"
                     f"zoompan=z='min(zoom+0.0012,1.14)':d={frames}:x='iw/2-(iw/zoom/2)':"
                     f"y='ih/2-(ih/zoom/2)':s=1280x720:fps=25,format=yuv420p[v{i}]")
    last, length = "[v0]", 5.0
    for i in range(1, n):
        graph.append(f"{last}[v{i}]xfade=transition=fade:duration=1:offset={length - 1:.0f}[x{i}]")
        length += (4.0 if i == n - 1 else 5.0) - 1
        last = f"[x{i}]"
    t = time.monotonic()
    subprocess.run(["ffmpeg", "-v", "error", "-y"] + args + ["-filter_complex", ";".join(graph), "-map", last] +
                   enc + ["-t", str(4 * n), os.path.join(work, f"ref{n}.mp4")], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t

def probe(f):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                          "stream=width,height,nb_read_packets", "-of", "csv=p=0", f],
                         capture_output=True, text=True).stdout
    return out.strip()

def cpu():
    r = os.times()
    return r.children_user + r.children_system

ratio = {}
for n in (30, 10):
    ours(n)
    ref(n)
    o, r, oc, rc = [], [], [], []
    for _ in range(3):
        c = cpu(); o.append(ours(n)); oc.append((cpu() - c) / o[-1])
        c = cpu(); r.append(ref(n)); rc.append((cpu() - c) / r[-1])
    print(f"{n} photos: making run {min(o):.2f}s ({oc[o.index(min(o))]:.1f} cores), "
          f"ffmpeg {min(r):.2f}s ({rc[r.index(min(r))]:.1f} cores); "
          f"video ours {probe(os.path.join(work, f'ours{n}.mp4'))}, ffmpeg {probe(os.path.join(work, f'ref{n}.mp4'))}")
    ratio[n] = min(o) / min(r)
    print(f"{n} photos: ratio={ratio[n]:.3f}")
print(f"load average: {os.getloadavg()[0]:.1f} (cores: {os.cpu_count()})")
print(f"slideshow-photos ratio={ratio[10]:.3f}")
PY
