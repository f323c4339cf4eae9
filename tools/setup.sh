#!/usr/bin/env bash
# Shared set-up of run.sh, test.sh and bench/run.sh: install what is missing,
# configure, build, saying at each step what it is doing.
# Usage: tools/setup.sh BUILD_DIR [--programs] [extra cmake arguments...]
#   --programs   the programs only (no tests, no test-only packages): ./run.sh
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; shift
programs_only=0
if [ "${1:-}" = "--programs" ]; then
  programs_only=1
  shift
fi

say() { echo "norvane: $*"; }

packages=(
  g++ cmake ninja-build pkg-config ccache lld
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins
  libavformat-dev libavcodec-dev libavfilter-dev libavutil-dev libswscale-dev
  libswresample-dev libavdevice-dev libavcodec-extra
  libmediainfo-dev libsdl2-dev libgsf-1-dev libopencc-dev zlib1g-dev
  fonts-noto-cjk qt6-translations-l10n
)
# Only the tests and benchmarks use these.
test_packages=(libgtest-dev libbenchmark-dev ffmpeg python3 python3-olefile shared-mime-info clang-format)
[ "$programs_only" -eq 1 ] || packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${#missing[@]} missing packages: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs="$(nproc 2>/dev/null || echo 2)"
if [ ! -f "$build/build.ninja" ] || [ $# -gt 0 ]; then
  say "configuring the build in $build"
fi
mkdir -p "$build"
cmake -S "$top" -B "$build" -G Ninja "$@" >"$build/configure.log" 2>&1 || {
  cat "$build/configure.log"
  exit 1
}

# Qt's moc rescans only the files it saw last time: after a pull that adds or
# removes source files its generated code is started afresh, or new classes
# would miss their meta-object code at link time.
sources="$(cd "$top" && find . -path ./build -prune -o -path './build-*' -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | LC_ALL=C sort | md5sum)"
if [ -f "$build/.sources" ] && [ "$(cat "$build/.sources")" != "$sources" ]; then
  find "$build" -type d -name '*_autogen' -prune -exec rm -rf {} +
fi
printf '%s\n' "$sources" >"$build/.sources"

target=()
what="the programs and the tests"
if [ "$programs_only" -eq 1 ]; then
  target=(--target programs)
  what="the programs"
elif [ -n "${NORVANE_TARGETS:-}" ]; then
  # NORVANE_TARGETS (space-separated) builds only those targets.
  read -r -a names <<<"$NORVANE_TARGETS"
  target=(--target "${names[@]}")
  what="$NORVANE_TARGETS"
fi
# Ninja's own progress ("[N/M]") becomes "building N of M"; everything else
# (warnings, errors) is shown as it comes.
tty=0
[ -t 1 ] && tty=1
set +e
NINJA_STATUS="@@%f/%t@@ " cmake --build "$build" -j "$jobs" "${target[@]}" 2>&1 | awk -v what="$what" -v tty="$tty" '
  function line(n, m) { return sprintf("norvane: building %s, %d of %d steps", what, n, m) }
  /^@@[0-9]+\/[0-9]+@@/ {
    split(substr($1, 3, length($1) - 4), a, "/")
    n = a[1] + 0; m = a[2] + 0
    if (tty) { printf "\r%s", line(n, m); shown = 1 }
    else if (n == 1 || n == m || n - last >= m / 10) { print line(n, m); last = n }
    fflush(); next
  }
  /^ninja: no work to do/ { print "norvane: nothing to build, " what " are up to date"; next }
  { if (shown) { printf "\n"; shown = 0 } print; fflush() }
  END { if (shown) printf "\n" }'
status=${PIPESTATUS[0]}
set -e
exit "$status"
