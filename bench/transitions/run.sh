#!/usr/bin/env bash
# Time per 1920x1080 frame of every transition style (median of many frames,
# one core), next to the ffmpeg CLI drawing a wipe transition between two
# 1920x1080 streams on one thread in the same run.
set -euo pipefail
frames="${FRAMES:-33}"
out="$("$BIN/bench_transitions" "$frames")"
echo "$out" | sed '$d'
ours="$(echo "$out" | tail -1 | sed 's/mean_median_ms=//')"

# reference: frames of a 1080p wipe made by the ffmpeg CLI, time per frame
n=100
start=$(date +%s.%N)
ffmpeg -hide_banner -loglevel error -threads 1 -filter_threads 1 \
  -f lavfi -i "color=c=red:s=1920x1080:r=25:d=4,format=gbrp" \
  -f lavfi -i "color=c=blue:s=1920x1080:r=25:d=4,format=gbrp" \
  -filter_complex "[0][1]xfade=transition=wipeleft:duration=4:offset=0" \
  -frames:v "$n" -f null - 
end=$(date +%s.%N)
ref="$(python3 -c "print(($end - $start) * 1000 / $n)")"
echo "mean of the style medians: ${ours} ms per frame; ffmpeg xfade wipe: ${ref} ms per frame"
python3 -c "print('transitions ratio=%.3f' % ($ours / $ref))"
