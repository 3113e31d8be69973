#!/usr/bin/env bash
# Makes the plain test pictures of this folder with ImageMagick (no outside art). Run it again
# after changing it; the PNGs are kept in the repository.
set -euo pipefail
cd "$(dirname "$0")"
png() { local out=$1; shift; convert +antialias "$@" -strip "PNG32:$out"; }

# A white square, tinted by whoever draws it.
png Square.png -size 16x16 xc:white
# A white disc on transparency: a sprite-shaped mask.
png Disc.png -size 32x32 xc:none -fill white -draw "circle 15.5,15.5 15.5,0"
# A framed panel for nine-slice drawing: 4 texels of border round a light middle.
png Panel.png -size 24x24 xc:'#404060' -fill '#d8d8f0' -draw "rectangle 4,4 19,19"
# A strip of four 16×16 critter frames, one colour each, with an eye that moves.
png Critters.png -size 64x16 xc:none \
  -fill '#e04040' -draw "roundrectangle 1,3 14,15 3,3" \
  -fill '#e09030' -draw "roundrectangle 17,2 30,15 3,3" \
  -fill '#e0d030' -draw "roundrectangle 33,1 46,15 3,3" \
  -fill '#40c060' -draw "roundrectangle 49,2 62,15 3,3" \
  -fill black -draw "rectangle 9,6 10,7" -draw "rectangle 26,5 27,6" -draw "rectangle 43,4 44,5" -draw "rectangle 58,5 59,6"
