#!/usr/bin/env bash
# The frameinput benchmark with every core kept busy by a background load (both sides alike).
set -euo pipefail
exec "$(cd "$(dirname "$0")" && pwd)/../frameinput/run.sh" --load
