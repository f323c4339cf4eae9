#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: install what is missing, configure, build.
# Usage: tools/setup.sh BUILD_DIR [extra cmake arguments...]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; shift

packages=(
  g++ cmake ninja-build pkg-config libgtest-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins
  libavformat-dev libavcodec-dev libavfilter-dev libavutil-dev libswscale-dev
  libswresample-dev libavdevice-dev libavcodec-extra
  libmediainfo-dev libsdl1.2-dev libgsf-1-dev libopencc-dev zlib1g-dev
  fonts-noto-cjk ffmpeg python3 python3-olefile ccache
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$top" -B "$build" -G Ninja "$@"
# NORVANE_TARGETS (space-separated) builds only those targets instead of everything.
if [ -n "${NORVANE_TARGETS:-}" ]; then
  # shellcheck disable=SC2086
  cmake --build "$build" -j "$jobs" --target $NORVANE_TARGETS
else
  cmake --build "$build" -j "$jobs"
fi
