#!/bin/sh
# moonplot's pictures with the Sun's light behind the curve, made again and
# compared with the goldens, and drawn by librsvg's rsvg-convert to show
# that a real SVG renderer takes them (exit 77, a skip, where rsvg-convert
# is missing, after the comparison): Greenwich on 22 December 2026 (night,
# the three twilights and the day) and Tromso on 21 December 2026 (polar
# night: twilight at noon, no day); the charts of March 2026 at Greenwich
# in London's civil time (the clocks go forward in the night of the 28th)
# and of 2026 at Tromso in Oslo's (the midnight sun, the polar night, and
# the last night's morning past the file's end).
# usage: plot_goldens.sh MOONGEN MOONPLOT GOLDEN_DIR
set -eu
moongen=$1 moonplot=$2 golden=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/greenwich" "$work/tromso"
(cd "$work/greenwich" && "$moongen" 2026 2>/dev/null && "$moonplot" 2026 12 22 -o picture.svg &&
  "$moonplot" --tz Europe/London 2026 3 -o month.svg)
(cd "$work/tromso" && "$moongen" --lat 69.6496 --lon 18.9560 --height 10 --utc-offset +01:00 2026 2>/dev/null &&
  "$moonplot" 2026 12 21 -o picture.svg && "$moonplot" --tz Europe/Oslo 2026 -o year.svg 2>/dev/null)
cmp "$work/greenwich/picture.svg" "$golden/moonplot_greenwich_2026_12_22.svg"
cmp "$work/tromso/picture.svg" "$golden/moonplot_tromso_2026_12_21.svg"
cmp "$work/greenwich/month.svg" "$golden/moonplot_greenwich_2026_03_europe_london.svg"
cmp "$work/tromso/year.svg" "$golden/moonplot_tromso_2026_europe_oslo.svg"
if ! command -v rsvg-convert >/dev/null 2>&1; then
  echo "skipped the rendering: rsvg-convert is missing (Debian package librsvg2-bin; scripts/deps.sh installs it)"
  exit 77
fi
for picture in greenwich/picture greenwich/month tromso/picture tromso/year; do
  rsvg-convert --format png --output "$work/$picture.png" "$work/$picture.svg"
  # A PNG file starts with these eight bytes.
  [ "$(head -c 8 "$work/$picture.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]
done
