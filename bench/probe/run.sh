#!/usr/bin/env bash
# Compares: the probe of Zentor's Add over 1,000 small clips (four kinds:
# H.264/AAC MP4, MPEG-4 Matroska with two audio tracks, MP3, WAV, each copied
# 250 times under its own name), with the media information read by the
# reader program beside the programs (ours), against the same decoder check
# and the same fields read with the library inside the process (in-process,
# how the programs read them before). Wall time of each process, which
# includes the reader's work; each side once untimed, then three times taking
# turns, best kept. The last line is "probe ratio=<ours/in-process>".
set -euo pipefail
: "${BIN:?run through bench/run.sh}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ff() { ffmpeg -v error -y "$@"; }
ff -f lavfi -i testsrc=size=320x240:rate=25:duration=1 -f lavfi -i sine=duration=1 -c:v libx264 -preset ultrafast \
  -pix_fmt yuv420p -c:a aac -shortest "$work/k0.mp4"
ff -f lavfi -i testsrc=size=176x144:rate=25:duration=1 -f lavfi -i sine=duration=1 -f lavfi -i sine=f=880:duration=1 \
  -map 0 -map 1 -map 2 -c:v mpeg4 -c:a libvorbis -metadata:s:a:1 language=fra "$work/k1.mkv"
ff -f lavfi -i sine=duration=1 -c:a libmp3lame "$work/k2.mp3"
ff -f lavfi -i sine=duration=1 -c:a pcm_s16le "$work/k3.wav"
mkdir "$work/clips"
for i in $(seq 0 249); do
  for k in k0.mp4 k1.mkv k2.mp3 k3.wav; do cp "$work/$k" "$work/clips/$i-$k"; done
done
files=("$work"/clips/*)
run() { "$BIN/bench_probe" "$1" "${files[@]}"; }
run ours >/dev/null
run inprocess >/dev/null
ours_s=() ref_s=()
for _ in 1 2 3; do
  o="$(run ours)"; r="$(run inprocess)"
  echo "ours:       $o"
  echo "in-process: $r"
  ours_s+=("$(sed -E 's/.*probe_s=([0-9.]+).*/\1/' <<<"$o")")
  ref_s+=("$(sed -E 's/.*probe_s=([0-9.]+).*/\1/' <<<"$r")")
done
[ "$(sed -E 's/.*files=([0-9]+).*/\1/' <<<"$o")" = "$(sed -E 's/.*files=([0-9]+).*/\1/' <<<"$r")" ] ||
  { echo "the two sides probed different numbers of files; no ratio" >&2; exit 1; }
echo "load average: $(cut -d' ' -f1 /proc/loadavg) (cores: $(nproc))"
python3 - "${ours_s[*]}" "${ref_s[*]}" <<'PY'
import sys
ours, ref = min(map(float, sys.argv[1].split())), min(map(float, sys.argv[2].split()))
print(f"best: ours {ours:.3f} s, in-process {ref:.3f} s")
print(f"probe ratio={ours / ref:.3f}")
PY
