#!/usr/bin/env bash
# Shared by bench/pool1 and bench/pool4: eight 10-second 1080p clips with sound
# converted to MP4 H.264/AAC by Zentor's encoder pool (no window) with $1
# encoders, against the ffmpeg CLI converting the same files one after another
# with the same options, in the same run. Each side twice; the best time kept.
set -euo pipefail
: "${BIN:?run through bench/run.sh}"
encoders="$1"
name="$2"
cmake --build "$BUILD" --target bench_pool >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/ours" "$work/ref"
for i in 1 2 3 4 5 6 7 8; do
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=10" \
    -f lavfi -i "sine=frequency=$((200 + 50 * i)):sample_rate=48000:duration=10" -ac 2 \
    -c:v libx264 -preset ultrafast -qp 20 -c:a aac -b:a 192k "$work/in/clip$i.mp4"
done
python3 - "$BIN/bench_pool" "$work" "$encoders" "$name" <<'PY'
import glob, os, re, subprocess, sys, time
exe, work, encoders, name = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
inputs = sorted(glob.glob(os.path.join(work, "in", "*.mp4")))
def ours():
    for f in glob.glob(os.path.join(work, "ours", "*")): os.remove(f)
    t = time.monotonic()
    r = subprocess.run([exe, encoders, os.path.join(work, "ours")] + inputs,
                       check=True, capture_output=True, text=True)
    return time.monotonic() - t, r.stdout
def ref(opts):
    t = time.monotonic()
    for i, f in enumerate(inputs):
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", f] + opts +
                       [os.path.join(work, "ref", "clip%d.mp4" % (i + 1))],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t
t0, out = ours()
opts = re.search(r"^options=(.*)$", out, re.M).group(1).split()
# The CLI chooses its own thread counts (the pool gave each encoder its share),
# and its AAC encoder needs no "-astrict".
clean, skip = [], 0
for i, o in enumerate(opts):
    if skip: skip -= 1; continue
    if o in ("-threads", "-astrict"): skip = 1; continue
    clean.append(o.strip('"'))  # the option text quotes the filter chain
o_times, r_times = [t0], []
r_times.append(ref(clean))
o_times.append(ours()[0])
r_times.append(ref(clean))
o, r = min(o_times), min(r_times)
print("options:", " ".join(clean))
print(f"pool ({encoders} encoders): {o:.2f}s  ffmpeg one after another: {r:.2f}s  (cores: {os.cpu_count()})")
print(f"{name} ratio={o / r:.3f}")
PY
