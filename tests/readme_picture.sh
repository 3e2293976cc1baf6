#!/bin/sh
# The README's picture: `render` draws it with librsvg's rsvg-convert to
# show that a real SVG renderer takes it (exit 77, a skip, where
# rsvg-convert is missing); `current` makes it again with the command the
# README shows and compares.
# usage: readme_picture.sh render SVG | current SVG MOONGEN MOONPLOT
set -eu
mode=$1 svg=$2
if [ "$mode" = render ] && ! command -v rsvg-convert >/dev/null 2>&1; then
  echo "skipped: rsvg-convert is missing (Debian package librsvg2-bin; scripts/deps.sh installs it)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case $mode in
render)
  rsvg-convert --format png --output "$work/picture.png" "$svg"
  # A PNG file starts with these eight bytes.
  [ "$(head -c 8 "$work/picture.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]
  ;;
current)
  (cd "$work" && "$3" 2026 2>/dev/null && "$4" 2026 12 22 -o picture.svg)
  cmp "$work/picture.svg" "$svg"
  ;;
esac
