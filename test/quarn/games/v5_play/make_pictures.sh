#!/bin/sh
# Draws the pictures of v5_play.txt with ImageMagick: the 32-entry palette, the two room
# backgrounds in the palette's first 16 colours, and the beach's three z-planes (black is a set
# bit). Shapes only, without antialiasing, so that every pixel is a palette colour.
set -eu
cd "$(dirname "$0")"
c() { echo "rgb($1)"; }
# 0 black, 1-3 sky, 4 cloud, 5-7 sea (the cycle), 8-10 sand, 11 trunk, 12 leaves, 13 rock, 14 wall,
# 15 white; 16-20 the ego, 21-22 the shell, 23 wood, 24 text shadow, 25-27 verbs, 28-31 greys and two more.
set -- 0,0,0 40,60,140 70,100,180 120,150,210 220,220,230 20,70,130 30,90,160 50,120,190 \
	170,140,80 200,170,100 230,200,130 110,70,30 40,120,40 100,100,100 150,90,60 255,255,255 \
	230,180,140 200,40,40 40,40,120 90,50,20 60,40,30 240,160,180 180,100,120 90,60,30 \
	20,20,20 200,200,60 250,250,120 120,120,60 80,80,80 160,160,160 0,128,128 128,0,128
args=""
for rgb; do args="$args xc:rgb($rgb)"; done
# shellcheck disable=SC2086
convert $args +append -depth 8 palette.ppm
convert -size 640x144 xc:"$(c 70,100,180)" +antialias \
	-fill "$(c 40,60,140)" -draw 'rectangle 0,0 639,15' \
	-fill "$(c 120,150,210)" -draw 'rectangle 0,40 639,55' \
	-fill "$(c 220,220,230)" -draw 'ellipse 150,25 40,10 0,360' -draw 'ellipse 470,20 60,12 0,360' \
	-fill "$(c 20,70,130)" -draw 'rectangle 0,56 639,67' \
	-fill "$(c 30,90,160)" -draw 'rectangle 0,68 639,79' \
	-fill "$(c 50,120,190)" -draw 'rectangle 0,80 639,91' \
	-fill "$(c 200,170,100)" -draw 'rectangle 0,92 639,143' \
	-fill "$(c 230,200,130)" -draw 'ellipse 250,112 50,7 0,360' \
	-fill "$(c 170,140,80)" -draw 'polygon 0,134 160,130 320,138 480,131 639,136 639,143 0,143' \
	-fill "$(c 110,70,30)" -draw 'rectangle 96,30 111,143' \
	-fill "$(c 40,120,40)" -draw 'ellipse 104,30 34,9 0,360' \
	-fill "$(c 100,100,100)" -draw 'ellipse 430,124 30,20 0,360' \
	-fill "$(c 0,0,0)" -draw 'line 400,124 460,124' \
	-fill "$(c 150,90,60)" -draw 'rectangle 604,64 639,120' \
	-fill "$(c 255,255,255)" -draw 'point 20,8' -draw 'point 333,5' -draw 'point 611,11' \
	-remap palette.ppm +dither -depth 8 beach.ppm
convert -size 320x144 xc:"$(c 150,90,60)" +antialias \
	-fill "$(c 170,140,80)" -draw 'rectangle 0,100 319,143' \
	-fill "$(c 120,150,210)" -draw 'rectangle 140,30 200,70' \
	-fill "$(c 255,255,255)" -draw 'line 170,30 170,70' -draw 'line 140,50 200,50' \
	-fill "$(c 110,70,30)" -draw 'rectangle 0,60 31,127' -draw 'rectangle 230,96 300,104' \
	-draw 'rectangle 236,104 240,126' -draw 'rectangle 290,104 294,126' \
	-fill "$(c 0,0,0)" -draw 'point 26,96' \
	-remap palette.ppm +dither -depth 8 hut.ppm
plane() { convert -size 640x144 xc:white +antialias -fill black -draw "$1" "$2"; }
plane 'rectangle 96,30 111,143' zplane1.pbm
plane 'ellipse 430,124 30,20 0,360' zplane2.pbm
plane 'polygon 0,134 160,130 320,138 480,131 639,136 639,143 0,143' zplane3.pbm
