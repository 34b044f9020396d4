#!/usr/bin/env bash
# Writes the small photos the picture tests read, and ImageMagick's own decode of each,
# covered and centred at the size the test shows it, as a 24-bit bitmap beside it (NAME.ref.bmp).
# Every photo shows one upright picture: red grows to the right, green downwards, so a
# picture turned, mirrored or cropped off centre differs everywhere. The JPEGs are stored
# turned and carry the EXIF orientation that turns them back; the TIFFs t1.tif to t8.tif
# likewise, with their own Orientation tag. zeros.png, 8000 x 8000 at 24 bits and all black
# (187 KB), is a picture its decoder holds in 183 MiB; phone.jpg, 8000 x 6000 (48 megapixels,
# 281 KB), one it holds in 137 MiB.
# usage: make_photo_fixtures.sh OUTPUT_FOLDER
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out"
cd "$out"

# upright WIDTH HEIGHT FILE: the picture, at its upright size.
upright() {
    convert -size "$1x$2" xc:black -channel R -fx 'i/w' -channel G -fx 'j/h' \
        -channel B -fx '0.5' +channel "$3"
}

# reference FILE UPRIGHT WIDTH HEIGHT [OUT]: UPRIGHT covered and centred at WIDTH x HEIGHT,
# over black where transparent, written to OUT (FILE.ref.bmp unless given).
reference() {
    convert "$2" -background black -alpha remove -alpha off -resize "$3x$4^" \
        -gravity center -extent "$3x$4" -type TrueColor "BMP3:${5:-$1.ref.bmp}"
}

# exif_jpeg ORIENTATION IN OUT: IN with an EXIF segment stating ORIENTATION after its
# start-of-image marker (little-endian TIFF header, one directory entry 0x0112 SHORT).
exif_jpeg() {
    {
        head -c 2 "$2"
        printf '\xff\xe1\x00\x22Exif\x00\x00II*\x00\x08\x00\x00\x00\x01\x00\x12\x01\x03\x00'
        printf '\x01\x00\x00\x00'
        printf "\\x0$1"
        printf '\x00\x00\x00\x00\x00\x00\x00'
        tail -c +3 "$2"
    } >"$3"
}

upright 320 240 u43.png
upright 320 180 u169.png
upright 180 320 u916.png
upright 80 60 small.png

# How each orientation's picture is stored: the turn that the orientation undoes.
stored_turns=('' '' '-flop' '-rotate 180' '-flip' '-transpose' '-rotate 270' '-transverse'
    '-rotate 90')
for o in 1 2 3 4 5 6 7 8; do
    # shellcheck disable=SC2086
    convert u43.png ${stored_turns[$o]} -quality 95 -sampling-factor 1x1 stored.jpg
    exif_jpeg "$o" stored.jpg "o$o.jpg"
    reference "o$o.jpg" u43.png 160 120
done
rm stored.jpg
# ImageMagick's names of the TIFF orientations 1 to 8.
tiff_orients=('' TopLeft TopRight BottomRight BottomLeft LeftTop RightTop RightBottom LeftBottom)
for o in 1 2 3 4 5 6 7 8; do
    # shellcheck disable=SC2086
    convert u43.png ${stored_turns[$o]} -orient "${tiff_orients[$o]}" -compress lzw "t$o.tif"
    reference "t$o.tif" u43.png 160 120
done
convert u43.png -quality 95 -sampling-factor 1x1 wide.jpg
reference wide.jpg u43.png 192 108

convert u169.png png24:rgb169.png
reference rgb169.png u169.png 160 120
convert u916.png png24:rgb916.png
reference rgb916.png u916.png 160 120
# Transparent to the left, opaque to the right.
convert u43.png -alpha set -channel A -fx 'i/w' +channel png32:alpha.png
convert alpha.png -background black -alpha remove -alpha off png24:alpha_flat.png
reference alpha.png alpha_flat.png 160 120
convert u43.png -colors 256 gif.gif
reference gif.gif gif.gif 160 120
convert u43.png -compress lzw tiff.tif
reference tiff.tif u43.png 160 120
convert u43.png -type TrueColor BMP3:bitmap.bmp
reference bitmap.bmp u43.png 160 120
convert small.png -quality 95 -sampling-factor 1x1 small.jpg
reference small.jpg small.png 160 120
# A 4:3 photo stored sideways (orientation 6), as the saver shows it on a 16:9 and on a
# portrait screen: covered, so cropped top and bottom on the one and at both sides on the other.
upright 640 480 u43big.png
convert u43big.png -rotate 270 -quality 95 -sampling-factor 1x1 stored.jpg
exif_jpeg 6 stored.jpg sideways.jpg
rm stored.jpg
reference sideways.jpg u43big.png 1920 1080 sideways.1920x1080.bmp
reference sideways.jpg u43big.png 1080 1920 sideways.1080x1920.bmp
# Photos of several strips (the decoder is read about 4 MiB at a time): one upright, covered
# at 16:9 so the rows shown start below the top, one stored sideways.
upright 2400 1800 u43large.png
convert u43large.png -quality 90 large.jpg
reference large.jpg u43large.png 192 108
convert u43large.png -rotate 270 -quality 90 stored.jpg
exif_jpeg 6 stored.jpg large6.jpg
reference large6.jpg u43large.png 160 120
rm stored.jpg u43large.png
convert -size 8000x8000 xc:black png24:zeros.png
convert -size 8000x6000 'xc:rgb(200,80,40)' -quality 80 phone.jpg
rm u43big.png u43.png u169.png u916.png small.png alpha_flat.png
touch done
