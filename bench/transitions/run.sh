#!/usr/bin/env bash
# Time per 1920x1080 frame of every transition style (median of many frames,
# one core). In the same run, the ffmpeg CLI's xfade filter draws the
# transitions it shares with us between the very same two pictures on one
# thread; the last line gives the worst of those ratios (ours / xfade).
#
# xfade's time per frame is what a run through the transition takes beyond
# the same run without it (start-up, reading the pictures), over enough
# frames for the transition to dominate. ROUNDS rounds, each timing our
# shared styles, the run without a transition and every xfade run in turn;
# medians over the rounds. A transition whose extra time is not three times
# its spread over the rounds (a busy machine) is said to be within the noise
# and gets no ratio; when none has one the last line says so.
set -euo pipefail
frames="${FRAMES:-33}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

out="$(BENCH_PICTURES_DIR="$work" "$BIN/bench_transitions" "$frames")"
echo "$out" | sed '$d'
echo "$out" | tail -1
slowest="$(echo "$out" | sed '1d;$d' | sort -k2 -g | tail -1 | awk '{ print $1, $2 }')"

python3 - "$BIN/bench_transitions" "$work" "$frames" "${XFADE_FRAMES:-250}" "${ROUNDS:-5}" "$slowest" <<'PY'
import os, statistics, subprocess, sys, time
exe, work, frames, n, rounds, slowest = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
# xfade transition and the style that draws the same thing
pairs = [("fade", 119), ("dissolve", 169), ("wiperight", 5), ("wipeleft", 6), ("slideright", 4),
         ("slideleft", 3), ("circleopen", 84), ("circleclose", 85), ("pixelize", 168)]
src = (f"movie={work}/old.png,format=gbrp,loop=loop=-1:size=1,setpts=N/25/TB[a];"
       f"movie={work}/new.png,format=gbrp,loop=loop=-1:size=1,setpts=N/25/TB[b]")

def ffmpeg_ms(graph):
    t = time.monotonic()
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-threads", "1", "-filter_threads", "1",
                    "-filter_complex_threads", "1", "-filter_complex", f"{src};{graph}", "-frames:v", str(n),
                    "-f", "null", "-"], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (time.monotonic() - t) * 1000

def ours_ms():
    env = dict(os.environ, BENCH_STYLES=",".join(str(s) for _, s in pairs))
    out = subprocess.run([exe, frames], env=env, capture_output=True, text=True, check=True).stdout
    rows = {}
    for line in out.splitlines()[1:-1]:
        f = line.split()
        rows[int(f[0])] = float(f[1])
    return rows

def mad(values):
    m = statistics.median(values)
    return statistics.median(abs(v - m) for v in values)

base, total, ours = [], {t: [] for t, _ in pairs}, {s: [] for _, s in pairs}
dur = n / 25
for _ in range(rounds):
    for s, v in ours_ms().items():
        ours[s].append(v)
    base.append(ffmpeg_ms("[b]nullsink;[a]null"))
    for t, _ in pairs:
        total[t].append(ffmpeg_ms(f"[a][b]xfade=transition={t}:duration={dur}:offset=0"))

print(f"\n{'xfade':<12} {'style':>5} {'ours_ms':>12} {'xfade_ms':>12} {'noise_ms':>10} {'ratio':>8}")
worst, unmeasured = None, []
for t, style in pairs:
    extra = [(tt - b) / n for tt, b in zip(total[t], base)]
    ref = statistics.median(extra)
    # The spread of the per-frame difference over the rounds (a standard
    # deviation estimated from the median absolute deviation).
    noise = 1.4826 * mad(extra)
    o = statistics.median(ours[style])
    if ref > 3 * noise and ref > 0:
        ratio = o / ref
        worst = ratio if worst is None else max(worst, ratio)
        shown = f"{ratio:.3f}"
    else:
        unmeasured.append(t)
        shown = "noise"
    print(f"{t:<12} {style:>5} {o:12.3f} {ref:12.3f} {noise:10.3f} {shown:>8}")
print(f"rounds: {rounds}, xfade frames per run: {n}; base run median {statistics.median(base):.0f} ms")
print(f"slowest style (number, median ms): {slowest}")
if unmeasured:
    print("within the noise of their runs (no ratio): " + " ".join(unmeasured))
if worst is None:
    print("transitions ratio=unmeasured (xfade's time is within the noise of its runs; run again on a quieter machine)")
else:
    print(f"transitions ratio={worst:.3f}")
PY
