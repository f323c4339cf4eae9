#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   ./test.sh             plain build in build/
#   ./test.sh --sanitize  the same tests under AddressSanitizer and UBSan, in build-sanitize/
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
build="$top/build"
extra=()
if [ "${1:-}" = "--sanitize" ]; then
  build="$top/build-sanitize"
  extra=(-DSANITIZE=ON)
fi
"$top/tools/setup.sh" "$build" "${extra[@]}"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
cd "$build"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 600
