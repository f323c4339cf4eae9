#!/usr/bin/env bash
# Compares: the frameinput benchmark (the frame-input adapter against the ffmpeg CLI reading raw
# frames from a pipe) with every core kept busy by a background load (both sides alike).
set -euo pipefail
exec "$(cd "$(dirname "$0")" && pwd)/../frameinput/run.sh" --load
