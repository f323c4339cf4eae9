#!/usr/bin/env bash
# Applies the tree's style (.clang-format at the top) to every tracked .cpp
# and .h file, in place.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format is not installed (tools/setup.sh installs it)." >&2
  exit 1
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format -i --style=file
