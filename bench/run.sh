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
"$top/tools/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DBENCH=ON >/dev/null
export BUILD="$build" BIN="$build/bin" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
exec "$here/$name/run.sh" "$@"
