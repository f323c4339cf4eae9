#!/usr/bin/env bash
# Time per 1920x1080 frame of every transition style (median of many frames,
# one core). In the same run, the ffmpeg CLI's xfade filter draws the
# transitions it shares with us between the very same two pictures on one
# thread; the last line gives the worst of those ratios (ours / xfade).
set -euo pipefail
frames="${FRAMES:-33}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

out="$(BENCH_PICTURES_DIR="$work" "$BIN/bench_transitions" "$frames")"
echo "$out" | sed '$d'
echo "$out" | tail -1

# xfade time per frame: a run through the transition minus the same run
# without it (start-up, reading the pictures), best of two, over n frames.
n="${XFADE_FRAMES:-150}"
dur="$(python3 -c "print($n / 25)")"
src="movie=$work/old.png,format=gbrp,loop=loop=-1:size=1,setpts=N/25/TB[a];movie=$work/new.png,format=gbrp,loop=loop=-1:size=1,setpts=N/25/TB[b]"
run_ms() {
  local best=""
  for _ in 1 2; do
    local s e t
    s=$(date +%s.%N)
    ffmpeg -hide_banner -loglevel error -threads 1 -filter_threads 1 -filter_complex_threads 1 \
      -filter_complex "$src;$1" -frames:v "$n" -f null - 2>/dev/null
    e=$(date +%s.%N)
    t="$(python3 -c "print(($e - $s) * 1000)")"
    best="$(python3 -c "print(min(float('$t'), float('${best:-$t}')))")"
  done
  echo "$best"
}
base="$(run_ms "[b]nullsink;[a]null")"

# xfade transition and the styles that draw the same thing
pairs="fade:119 dissolve:169 wiperight:5 wipeleft:6 slideright:4 slideleft:3 circleopen:84 circleclose:85 pixelize:168"
printf '\n%-12s %5s %12s %12s %8s\n' "xfade" "style" "ours_ms" "xfade_ms" "ratio"
worst=0
for pair in $pairs; do
  t="${pair%%:*}"
  style="${pair##*:}"
  total="$(run_ms "[a][b]xfade=transition=$t:duration=$dur:offset=0")"
  ref="$(python3 -c "print(max(($total - $base) / $n, 1e-3))")"
  ours="$(echo "$out" | awk -v s="$style" '$1 == s { print $2 }')"
  ratio="$(python3 -c "print('%.3f' % ($ours / $ref))")"
  printf '%-12s %5s %12.3f %12.3f %8s\n' "$t" "$style" "$ours" "$ref" "$ratio"
  worst="$(python3 -c "print(max($worst, $ratio))")"
done
slowest="$(echo "$out" | sed '1d;$d' | sort -k2 -g | tail -1 | awk '{ print $1, $2 }')"
echo "slowest style (number, median ms): $slowest"
python3 -c "print('transitions ratio=%.3f' % $worst)"
