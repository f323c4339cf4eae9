#!/usr/bin/env bash
# Installs what is missing, builds, and starts the suite (Halvik, the hub).
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
"$top/tools/setup.sh" "$top/build"
hub="$top/build/bin/Halvik"
if [ -x "$hub" ]; then
  exec "$hub" "$@"
fi
echo "Built. Halvik is not part of this build yet, so nothing was started."
