#!/usr/bin/env bash
# Compares: what a making run pays per 1920x1080 frame of a transition (the
# copy of the old picture that starts each step included; median of many
# frames, one core) against the ffmpeg CLI's xfade filter drawing the
# transitions it shares with us between the very same two pictures on one
# thread. Both sides are timed in processor time, so a busy machine stretches
# neither. The last line gives the worst of those ratios (ours / xfade); a run
# that cannot measure every shared transition exits non-zero.
#
# xfade's time per frame is what a run through the transition costs beyond
# the same run without it (start-up, reading the pictures), over enough
# frames for the transition to dominate. ROUNDS rounds, each timing our
# shared styles, the run without a transition and every xfade run in turn;
# medians over the rounds. A transition whose median extra time is not three
# standard errors above zero gets more rounds (up to MAX_ROUNDS); one still
# within the noise then leaves the run unmeasured.
set -euo pipefail
: "${BIN:?run through bench/run.sh}"
frames="${FRAMES:-33}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

out="$(BENCH_PICTURES_DIR="$work" "$BIN/bench_transitions" "$frames")"
echo "$out" | sed '$d'
echo "$out" | tail -1
slowest="$(echo "$out" | sed '1d;$d' | sort -k2 -g | tail -1 | awk '{ print $1, $2 }')"
# The pushes that squeeze the old picture read and write one picture; they
# should cost no more than three fades (style 119) a frame.
squeeze="$(echo "$out" | awk '$1 == 119 { f = $2 } $1 ~ /^13[1256]$/ && $2 > w { w = $2; s = $1 }
  END { if (f > 0) printf "%d %.3f %.2f", s, w, w / f }')"

python3 - "$BIN/bench_transitions" "$work" "$frames" "${XFADE_FRAMES:-250}" "${ROUNDS:-5}" "${MAX_ROUNDS:-25}" "$slowest" "$squeeze" <<'PY'
import math, os, resource, statistics, subprocess, sys
exe, work, frames, n, rounds, max_rounds, slowest = (sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]),
                                                     int(sys.argv[5]), int(sys.argv[6]), sys.argv[7])
squeeze = sys.argv[8]
# xfade transition and the style that draws the same thing
pairs = [("fade", 119), ("dissolve", 169), ("wiperight", 5), ("wipeleft", 6), ("slideright", 4),
         ("slideleft", 3), ("circleopen", 84), ("circleclose", 85), ("pixelize", 168)]
src = (f"movie={work}/old.png,format=gbrp,loop=loop=-1:size=1,setpts=N/25/TB[a];"
       f"movie={work}/new.png,format=gbrp,loop=loop=-1:size=1,setpts=N/25/TB[b]")

def cpu_ms():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (r.ru_utime + r.ru_stime) * 1000

def ffmpeg_ms(graph):
    t = cpu_ms()
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-threads", "1", "-filter_threads", "1",
                    "-filter_complex_threads", "1", "-filter_complex", f"{src};{graph}", "-frames:v", str(n),
                    "-f", "null", "-"], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cpu_ms() - t

def ours_ms(styles):
    env = dict(os.environ, BENCH_STYLES=",".join(str(s) for s in styles))
    out = subprocess.run([exe, frames], env=env, capture_output=True, text=True, check=True).stdout
    rows = {}
    for line in out.splitlines()[1:-1]:
        f = line.split()
        rows[int(f[0])] = float(f[1])
    return rows

def xfade(t):
    return f"[a][b]xfade=transition={t}:duration={n / 25}:offset=0"

# Per round and transition: xfade's extra time per frame over the run without it.
extra, ours = {t: [] for t, _ in pairs}, {s: [] for _, s in pairs}

def round_of(transitions):
    for s, v in ours_ms([s for t, s in pairs if t in transitions]).items():
        ours[s].append(v)
    base = ffmpeg_ms("[b]nullsink;[a]null")
    for t in transitions:
        extra[t].append((ffmpeg_ms(xfade(t)) - base) / n)

def measured(t):
    # The median's standard error, from the spread of the rounds (the median
    # absolute deviation as a standard deviation).
    e = extra[t]
    m = statistics.median(e)
    sd = 1.4826 * statistics.median(abs(v - m) for v in e)
    se = 1.2533 * sd / math.sqrt(len(e))
    return m > 0 and m > 3 * se, m, se

names = [t for t, _ in pairs]
for _ in range(rounds):
    round_of(names)
while True:
    noisy = [t for t in names if not measured(t)[0] and len(extra[t]) < max_rounds]
    if not noisy:
        break
    round_of(noisy)

print(f"\n{'xfade':<12} {'style':>5} {'ours_ms':>10} {'xfade_ms':>10} {'stderr_ms':>10} {'rounds':>6} {'ratio':>8}")
worst, unmeasured = None, []
for t, style in pairs:
    ok, ref, se = measured(t)
    o = statistics.median(ours[style])
    if ok:
        ratio = o / ref
        worst = ratio if worst is None else max(worst, ratio)
        shown = f"{ratio:.3f}"
    else:
        unmeasured.append(t)
        shown = "noise"
    print(f"{t:<12} {style:>5} {o:10.3f} {ref:10.3f} {se:10.3f} {len(extra[t]):>6} {shown:>8}")
print(f"xfade frames per run: {n}; load average {os.getloadavg()[0]:.1f} (cores: {os.cpu_count()})")
print(f"slowest style (number, median ms): {slowest}")
print(f"slowest squeezing push (number, median ms, times a fade's; goal 3): {squeeze}")
if unmeasured or worst is None:
    print("still within the noise after " + str(max_rounds) + " rounds: " + " ".join(unmeasured))
    print("transitions ratio=unmeasured")
    sys.exit(1)
print(f"transitions ratio={worst:.3f}")
PY
