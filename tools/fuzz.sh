#!/usr/bin/env bash
# Builds one libFuzzer target with clang in build-fuzz/ and runs it.
#   tools/fuzz.sh NAME [seconds]      e.g. tools/fuzz.sh fuzz_ini 60
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
name="${1:?usage: tools/fuzz.sh NAME [seconds]}"
seconds="${2:-60}"
build="$top/build-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DFUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "$name"
corpus="$build/corpus/$name"
mkdir -p "$corpus"
exec "$build/bin/$name" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus"
