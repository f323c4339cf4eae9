#!/usr/bin/env bash
# Builds one libFuzzer target with clang in build-fuzz/ and runs it, starting
# from the target's seed corpus in the tree (tests/*/fuzz_seeds/NAME/).
#   tools/fuzz.sh NAME [seconds]      e.g. tools/fuzz.sh fuzz_ini 60
# New inputs go to build-fuzz/corpus/NAME; the seeds are only read.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
name="${1:?usage: tools/fuzz.sh NAME [seconds]}"
seconds="${2:-60}"
build="$top/build-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DFUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "$name"
corpus="$build/corpus/$name"
mkdir -p "$corpus"
seeds=()
for d in "$top"/tests/*/fuzz_seeds/"$name"; do
  [ -d "$d" ] && seeds+=("$d")
done
if [ ${#seeds[@]} -eq 0 ]; then
  echo "fuzz.sh: no seed corpus for $name (tests/*/fuzz_seeds/$name); starting from nothing" >&2
fi
# Whole stacks, so that leaks inside the compound-file library can be told
# from ours (tools/lsan-fuzz.supp); crash and leak files go to build-fuzz/.
export LSAN_OPTIONS="suppressions=$top/tools/lsan-fuzz.supp:fast_unwind_on_malloc=0:${LSAN_OPTIONS:-}"
exec "$build/bin/$name" -artifact_prefix="$build/" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus" "${seeds[@]}"
