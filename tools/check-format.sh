#!/usr/bin/env bash
# Checks that every tracked .cpp and .h file is formatted as .clang-format
# says; lists the files that are not and fails. Without clang-format it says
# so and passes, so that a machine without it can still run the tests.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format is not installed: the format check is skipped."
  exit 0
fi
bad=()
while IFS= read -r -d '' f; do
  if ! clang-format --dry-run --Werror --style=file "$f" >/dev/null 2>&1; then
    bad+=("$f")
  fi
done < <(git ls-files -z '*.cpp' '*.h')
if [ ${#bad[@]} -gt 0 ]; then
  echo "Not formatted as .clang-format says (run tools/format.sh):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "Every .cpp and .h file is formatted."
