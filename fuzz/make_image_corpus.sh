#!/bin/sh
# Writes the seed pictures of fuzz/corpus/image: tiny PNGs and JPEGs in the pixel formats games ship.
set -eu
out=$(dirname "$0")/corpus/image
mkdir -p "$out"
pic() {  # size, pixel format, file
    ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=$1:rate=1" -frames:v 1 -pix_fmt "$2" "$out/$3"
}
pic 8x8 rgba rgba.png
pic 8x6 rgb24 rgb.png
pic 6x6 gray gray.png
pic 8x8 pal8 palette.png
pic 4x4 ya8 grey_alpha.png
pic 8x8 rgb48be deep.png
pic 16x16 yuvj420p colour.jpg
pic 8x8 yuvj444p full_chroma.jpg
