#!/usr/bin/env bash
# Loading large INI files: 60 MB of blank lines, and a million sections of
# one key each. Each file is loaded in a process of its own: the time of the
# load, the growth of the peak memory against the file's size, the time to
# list every section, and 1000 one-key reads of the unchanged file (one load
# reused). There is no reference tool for this, so the last line gives the
# figures themselves: load seconds and peak memory as a multiple of the size.
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

head -c $((60 * 1024 * 1024)) /dev/zero | tr '\0' '\n' >"$work/blank.ini"
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "[Section %d]\r\nKey=%d\r\n", i, i }' >"$work/sections.ini"

printf '%-9s %s\n' "file" "figures"
last="iniload"
for name in blank sections; do
  line="$("$BIN/bench_iniload" "$work/$name.ini")"
  printf '%-9s %s\n' "$name" "$line"
  load="$(echo "$line" | sed 's/.*load_s=\([0-9.]*\).*/\1/')"
  peak="$(echo "$line" | sed 's/.*peak_mb=\([0-9.]*\).*/\1/')"
  size="$(echo "$line" | sed 's/.*size_mb=\([0-9.]*\).*/\1/')"
  last="$last ${name}_load_s=$load ${name}_peak_mb=$peak ${name}_peak_x=$(python3 -c "print('%.2f' % ($peak / $size))")"
done
echo "$last"
