#!/usr/bin/env bash
# Draws the message and choice windows' pictures and the first animal portraits with
# ImageMagick (our own pixel art, nothing from outside). Run it again after changing it; the PNGs
# are kept in the repository.
set -euo pipefail
cd "$(dirname "$0")"
animals=../../Animals
png() { local out=$1; shift; convert +antialias "$@" -strip "PNG32:$out"; }
# Portraits are drawn at 24×24 and doubled without smoothing, so they stay crisp pixel art.
face() { local out=$1; shift; mkdir -p "$(dirname "$out")"
  convert +antialias -size 24x24 xc:none "$@" -filter point -resize 200% -strip "PNG32:$out"; }

# The text panel: a dark brown rim, a cream inside, a lighter inner line; 6 texels of border
# so it slices to any size.
png MessagePanel.png -size 24x24 xc:none \
  -fill '#5a3a22' -draw "roundrectangle 0,0 23,23 3,3" \
  -fill '#fff4dc' -draw "rectangle 3,3 20,20" \
  -fill '#f2dfb8' -draw "rectangle 3,19 20,20"
echo '{"border": [6, 6, 6, 6]}' > MessagePanel.sprite.json

# The portrait frame: the same rim round a soft green field.
png FaceFrame.png -size 24x24 xc:none \
  -fill '#5a3a22' -draw "roundrectangle 0,0 23,23 3,3" \
  -fill '#cfe8b0' -draw "rectangle 3,3 20,20"
echo '{"border": [6, 6, 6, 6]}' > FaceFrame.sprite.json

# An answer button: white so that the window's tints (highlight yellow, grey) show on it.
png ChoiceButton.png -size 24x16 xc:none \
  -fill '#5a3a22' -draw "roundrectangle 0,0 23,15 4,4" \
  -fill white -draw "roundrectangle 2,2 21,13 3,3" \
  -fill '#e6e6e6' -draw "rectangle 4,12 19,13"
echo '{"border": [6, 6, 6, 6]}' > ChoiceButton.sprite.json

# The "more to read" arrow under the text.
png NextArrow.png -size 8x8 xc:none -fill '#5a3a22' -draw "polygon 0,2 7,2 3,6"

# Animal 1: an orange cat.
face "$animals/1/face.png" \
  -fill '#e08a3c' -draw "polygon 3,9 5,2 10,7" -draw "polygon 20,9 18,2 13,7" \
  -draw "roundrectangle 3,6 20,21 6,6" \
  -fill '#f6c9a0' -draw "polygon 5,7 6,4 8,6" -draw "polygon 18,7 17,4 15,6" \
  -draw "roundrectangle 8,14 15,20 3,3" \
  -fill '#3a2a1a' -draw "rectangle 7,11 8,13" -draw "rectangle 15,11 16,13" \
  -fill '#d0607a' -draw "rectangle 11,15 12,15" \
  -fill '#3a2a1a' -draw "point 10,17" -draw "point 13,17" -draw "rectangle 11,16 12,16" \
  -draw "line 1,15 5,16" -draw "line 22,15 18,16"

# Animal 2: a brown dog with floppy ears.
face "$animals/2/face.png" \
  -fill '#b07840' -draw "roundrectangle 4,4 19,21 6,6" \
  -fill '#6e4422' -draw "roundrectangle 1,5 6,16 2,2" -draw "roundrectangle 17,5 22,16 2,2" \
  -fill '#ecd2aa' -draw "roundrectangle 7,13 16,21 3,3" \
  -fill '#2a1a10' -draw "rectangle 8,10 9,11" -draw "rectangle 14,10 15,11" \
  -draw "roundrectangle 10,14 13,16 1,1" \
  -draw "line 11,17 11,18" -draw "line 12,17 12,18" \
  -fill '#e06070' -draw "rectangle 11,19 12,20"

# Animal 3: a white rabbit with long ears.
face "$animals/3/face.png" \
  -fill '#f4f4f4' -draw "roundrectangle 6,0 9,12 2,2" -draw "roundrectangle 14,0 17,12 2,2" \
  -draw "roundrectangle 4,9 19,22 6,6" \
  -fill '#f2b8c6' -draw "rectangle 7,2 8,9" -draw "rectangle 15,2 16,9" \
  -fill '#3a2a3a' -draw "rectangle 8,14 9,15" -draw "rectangle 14,14 15,15" \
  -fill '#e07890' -draw "rectangle 11,17 12,17" \
  -fill '#f7c8d4' -draw "rectangle 5,17 6,18" -draw "rectangle 17,17 18,18" \
  -fill '#3a2a3a' -draw "point 10,19" -draw "point 13,19"

# Face 101: the face-less default, a paw print.
face "$animals/101/face.png" \
  -fill '#8a6a4a' -draw "roundrectangle 7,11 16,19 4,4" \
  -draw "circle 5,9 5,7" -draw "circle 9,5 9,3" -draw "circle 14,5 14,3" -draw "circle 18,9 18,7"
