#!/usr/bin/env bash
# Compares: the slideshow benchmark's video (20 pictures 1280x720, 80 s, 25 fps, libx264
# veryfast, a 30 s mp3 looped under it) made by the making run twice in the
# same run: with a lyric file whose lines cover the whole song (a new line
# every 2.5 s, fading in, in the default one-line style) and without one.
# Once each untimed to warm up, then three rounds, the two kinds taking turns;
# best time of each kept. The last line gives (with lyrics) / (without).
set -euo pipefail
: "${BIN:?run through bench/run.sh}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$BIN/bench_slideshow" --pictures "$work/pics" >/dev/null
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=30" -ac 2 -b:a 192k "$work/music.mp3"
python3 - "$work/music.lrc" <<'PY'
import sys
words = ["春天的花开满山坡", "Spring flowers on the hill", "秋天的月亮照我心(%xin)", "The moon of autumn shines"]
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("[ti:Bench]\n")
    for i in range(12):
        t = i * 2.5
        f.write(f"[{int(t // 60):02d}:{t % 60:05.2f}]{words[i % 4]} {i + 1}\n")
PY
python3 - "$BIN/bench_slideshow" "$work" <<'PY'
import subprocess, sys, time, os
exe, work = sys.argv[1], sys.argv[2]
pics, music, lrc = os.path.join(work, "pics"), os.path.join(work, "music.mp3"), os.path.join(work, "music.lrc")
def run(lyrics):
    args = [exe, pics, os.path.join(work, "lyrics.mp4" if lyrics else "plain.mp4"), music, "30"]
    if lyrics:
        args.append(lrc)
    t = time.monotonic()
    r = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        sys.exit(r.stderr)
    return time.monotonic() - t
with_l, without = [], []
run(True)
run(False)
for _ in range(3):
    with_l.append(run(True))
    without.append(run(False))
print(f"with lyrics: {min(with_l):.2f}s  without: {min(without):.2f}s  (cores: {os.cpu_count()})")
print(f"slideshow-lyrics ratio={min(with_l) / min(without):.3f}")
PY
