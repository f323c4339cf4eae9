#!/usr/bin/env bash
# bench/run.sh            lists the benchmarks
# bench/run.sh NAME       builds what NAME needs (Release, build-bench/) and runs it against its
#                         reference in the same run; the last line is "NAME ratio=<ours/reference>".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(dirname "$here")"
if [ $# -eq 0 ]; then
  for d in "$here"/*/; do [ -x "$d/run.sh" ] && basename "$d"; done
  exit 0
fi
name="$1"; shift
[ -x "$here/$name/run.sh" ] || { echo "unknown benchmark: $name" >&2; exit 2; }
build="$top/build-bench"
# The benchmark programs only (and what they link), in Release. The build's
# progress, warnings and errors go to the error output: the standard output
# stays the benchmark's own, its last line the ratio.
targets="$(sed -n 's/^add_executable(\(bench_[A-Za-z0-9_]*\).*/\1/p' "$here"/*/CMakeLists.txt | sort -u | paste -sd ' ')"
if ! NORVANE_TARGETS="$targets" "$top/tools/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DBENCH=ON >&2; then
  echo "bench: building the benchmarks in $build failed (see the messages above); $name was not run" >&2
  exit 1
fi
export BUILD="$build" BIN="$build/bin" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
exec "$here/$name/run.sh" "$@"
