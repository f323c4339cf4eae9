#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   ./test.sh             plain build in build/
#   ./test.sh --sanitize  the same tests under AddressSanitizer and UBSan, in build-sanitize/
#   ./test.sh --tsan      the media, render and suite tests under ThreadSanitizer, in build-tsan/,
#                         with the suppressions of tools/tsan.supp; any report fails the run
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
build="$top/build"
# The plain build compiles and links the benchmark programs too, so a change
# that breaks one fails here; bench/run.sh runs them (from a Release build).
extra=(-DBENCH=ON)
case "${1:-}" in
  --sanitize) build="$top/build-sanitize"; extra=(-DSANITIZE=ON) ;;
  --tsan) build="$top/build-tsan"; extra=(-DTSAN=ON) ;;
esac
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

if [ "${1:-}" != "--tsan" ]; then
  "$top/tools/setup.sh" "$build" "${extra[@]}"
  # The code style is part of the tests (setup installs clang-format).
  [ "${1:-}" = "--sanitize" ] || "$top/tools/check-format.sh"
  cd "$build"
  ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 600
  exit 0
fi

# ThreadSanitizer: only the test programs of those folders are built, and each
# runs as a whole (the test list of the other programs does not exist here).
NORVANE_TARGETS=nv_media "$top/tools/setup.sh" "$build" "${extra[@]}"
# The compositor's text and picture tests are left out: their large, clipped and stroked
# drawings are split by Qt's raster engine over Qt's own thread pool, whose futex hand-offs
# the sanitizer cannot see. render_overlay_threads_test checks the compositor's threads.
mapfile -t tests < <(cmake --build "$build" --target help | grep -oE '^[^ :]+' | grep -E '^(media_.*_test|render_.*_test|suite_tests)$' |
  grep -vE '^render_overlay_(text|picture)_test$' | sort -u)
[ ${#tests[@]} -gt 0 ] || { echo "no test programs found" >&2; exit 1; }
NORVANE_TARGETS="${tests[*]}" "$top/tools/setup.sh" "$build" "${extra[@]}" >/dev/null
# die_after_fork=0: a fork of the threaded test program (a library's) does not end the run.
# The tests start their tools with posix_spawn (tests/common/tool_process.h): QProcess's
# vfork child leaves the sanitizer blind to the starting thread's locks.
# ignore_noninstrumented_modules=1: allocations and frees made inside Qt and the other
# libraries built without the sanitizer are not checked (Qt's raster engine splits large
# pictures over its own thread pool and joins the parts in code the sanitizer cannot see);
# every access of our own code still is.
export TSAN_OPTIONS="suppressions=$top/tools/tsan.supp halt_on_error=0 exitcode=66 second_deadlock_stack=1 die_after_fork=0 ignore_noninstrumented_modules=1 ${TSAN_OPTIONS:-}"
logs="$build/tsan-logs"
rm -rf "$logs" && mkdir -p "$logs"
run_one() {
  local t="$1" bin="$2" logs="$3"
  if (cd "$bin/../tests/${t%%_*}" && timeout 1200 "$bin/$t" >"$logs/$t.log" 2>&1); then
    echo "ok    $t"
  else
    echo "FAIL  $t (exit $?, log $logs/$t.log)"
    return 1
  fi
}
export -f run_one
status=0
printf '%s\n' "${tests[@]}" | xargs -P "$(nproc 2>/dev/null || echo 2)" -I{} bash -c 'run_one "$@"' _ {} "$build/bin" "$logs" || status=1
if grep -l "WARNING: ThreadSanitizer" "$logs"/*.log >/dev/null 2>&1; then
  for f in $(grep -l "WARNING: ThreadSanitizer" "$logs"/*.log); do
    echo "=== $f"
    grep -A30 "WARNING: ThreadSanitizer" "$f" | head -120
  done
  status=1
fi
exit $status
