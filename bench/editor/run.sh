#!/usr/bin/env bash
# The slide editor on phone photos (12 noisy 4000x3000 JPEGs, every third one
# portrait: stored turned, with its EXIF orientation), in the window without a
# display: the editor opened on a turned, cropped slide with a text and a picture overlay, 20
# control changes (text size, transition time, a mirror tick) each waited for
# until the preview is drawn, a border applied to all, and the document saved
# as .padx and reopened by a fresh window until every thumbnail shows, and OK
# on another slide given a size-999 text with a 150-pixel outline. The
# reference in the same run is Qt decoding the 12 photos at full size, one
# after another. Each figure is a time per slide divided by one full decode;
# the last line is the largest of them, each divided by its goal.
set -euo pipefail
: "${BIN:?run through bench/run.sh}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
"$BIN/bench_editor" "$work"
