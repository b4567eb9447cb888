#!/bin/sh
# Draws the About screen of the version-6 Macintosh tests with ImageMagick: 480 x 299 pixels of a
# few flat colours (shapes without antialiasing, so that the colours stay few), framed in white
# so that a shift by one pixel shows at every edge.
set -eu
cd "$(dirname "$0")"
convert -size 480x299 xc:"rgb(20,40,120)" +antialias \
	-fill "rgb(200,60,40)" -draw 'rectangle 20,20 219,139' \
	-fill "rgb(240,200,40)" -draw 'circle 340,90 340,30' \
	-fill "rgb(40,160,80)" -draw 'polygon 0,298 160,180 320,260 479,170 479,298' \
	-fill "rgb(250,250,250)" -draw 'rectangle 100,200 379,215' \
	-fill none -stroke "rgb(255,255,255)" -draw 'rectangle 0,0 479,298' \
	-depth 8 about.ppm
