#!/usr/bin/env bash
# Installs what is missing, builds the programs (not the tests), and starts
# the suite (Halvik, the hub).
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
"$top/tools/setup.sh" "$top/build" --programs
hub="$top/build/bin/Halvik"
if [ -x "$hub" ]; then
  echo "norvane: starting Halvik"
  exec "$hub" "$@"
fi
echo "norvane: built, but Halvik is not part of this build yet, so nothing was started."
