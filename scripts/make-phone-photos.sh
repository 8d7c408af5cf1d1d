#!/usr/bin/env bash
# Makes COUNT photos into OUT as phones make them, for the repair's tests and benchmark:
#
#   bash scripts/make-phone-photos.sh OUT COUNT
#
# Each is 12 megapixels, stored 4000 x 3000 or 3000 x 4000: plasma fractals (smooth, or with a
# grain of three strengths) and gradients, at qualities from 30 to 98, so their files run from
# about 40 KB (a screenshot PNG; a 12-megapixel JPEG cannot be under about 70 KB) to about 8 MB. The JPEGs carry an EXIF block as a phone writes it (make, model,
# 72 DPI, the orientation tags 1 to 8 in turn), most without a JFIF segment, some with one saying
# 72 DPI as well. Among them, by their number: a tenth are PNGs (screenshots and gradients, most
# named .jpg), a tenth CMYK JPEGs named .jpg, a fifth progressive, and with 20 or more one in
# forty a JPEG cut short (undecodable). Every JPEG's orientation is read back with ImageMagick's
# identify, and the script fails if one did not land.
#
# OUT/manifest.tsv lists each file: name, format (by content), kind (baseline, progressive, cmyk,
# png, truncated), content, stored width and height, orientation tag and quality (0 for a PNG)
# and bytes. The same COUNT and PHONE_PHOTOS_SEED (default 1) give the same
# bytes; a folder already made so is left as it is. PHONE_PHOTOS_JOBS (default: the processors)
# files are made at once. PHONE_PHOTOS_SHRINK=N divides both sides by N (default 1), for a test
# that wants the same kinds of file in a fraction of the time. Needs ImageMagick and python3.
set -euo pipefail

if [ $# -ne 2 ] || ! [[ $2 =~ ^[0-9]+$ ]] || [ "$2" -lt 1 ]; then
  echo "usage: $0 OUT COUNT" >&2
  exit 2
fi
out=$1
count=$2
seed=${PHONE_PHOTOS_SEED:-1}
jobs=${PHONE_PHOTOS_JOBS:-$(nproc)}
shrink=${PHONE_PHOTOS_SHRINK:-1}
if ! [[ $shrink =~ ^[0-9]+$ ]] || [ "$shrink" -lt 1 ] || [ "$shrink" -gt 100 ]; then
  echo "make-phone-photos: PHONE_PHOTOS_SHRINK must be 1 to 100" >&2
  exit 2
fi
stamp="# make-phone-photos 1 count=$count seed=$seed shrink=$shrink"
if [ "$(head -n 1 "$out/manifest.tsv" 2>/dev/null)" = "$stamp" ]; then
  echo "make-phone-photos: $out already holds these $count photos"
  exit 0
fi
for tool in convert identify python3; do
  command -v "$tool" >/dev/null || { echo "make-phone-photos: $tool is not installed" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/IMG_*.jpg "$out"/IMG_*.png "$out/manifest.tsv"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Grain, made once: grey noise tiles of three strengths laid over a picture (much cheaper than
# noise made at 12 megapixels for each file). Odd sizes, so their seams fall across JPEG blocks.
export MAGICK_THREAD_LIMIT=1
for strength in 1 2 3; do
  convert -seed $((seed * 10 + strength)) -size 509x487 xc:gray50 -attenuate "$((strength * strength))" \
    +noise Gaussian -define png:exclude-chunk=date,time "$work/grain-$strength.png"
done

# Numbers of a photo from its index, the seed and a salt: deterministic, spread.
pick() {
  local x=$((($1 * 2654435761 + seed * 40503 + $2 * 974711) & 0xffffffff))
  x=$((((x ^ (x >> 15)) * 2246822519) & 0xffffffff))
  x=$((((x ^ (x >> 13)) * 3266489917) & 0xffffffff))
  echo $(((x ^ (x >> 16)) % $3))
}

# Inserts a phone's EXIF block (big-endian TIFF, as many phones write it) after the SOI, dropping
# the JFIF segment unless asked to keep it; cuts the file to 40 % when asked.
splice() {
  python3 - "$@" <<'EOF'
import struct, sys
path, orientation, keep_jfif, cut = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1", sys.argv[4] == "1"
data = open(path, "rb").read()
assert data[:2] == b"\xff\xd8"
rest = data[2:]
if not keep_jfif and rest[:2] == b"\xff\xe0":
    rest = rest[2 + struct.unpack(">H", rest[2:4])[0]:]
make, model = b"Quillmere\0", b"Test Phone\0"
entries = [(0x010F, 2, len(make), "make"), (0x0110, 2, len(model), "model"), (0x0112, 3, 1, orientation),
           (0x011A, 5, 1, (72, 1)), (0x011B, 5, 1, (72, 1)), (0x0128, 3, 1, 2)]
data_at = 8 + 2 + 12 * len(entries) + 4
tail, ifd = b"", struct.pack(">H", len(entries))
for tag, kind, n, value in entries:
    if kind == 3:
        ifd += struct.pack(">HHIHH", tag, kind, n, value, 0)
        continue
    blob = {"make": make, "model": model}.get(value) if kind == 2 else struct.pack(">II", *value)
    ifd += struct.pack(">HHII", tag, kind, n, data_at + len(tail))
    tail += blob + (b"\0" if len(blob) % 2 else b"")
tiff = b"MM\0\x2a" + struct.pack(">I", 8) + ifd + struct.pack(">I", 0) + tail
app1 = b"\xff\xe1" + struct.pack(">H", 2 + 6 + len(tiff)) + b"Exif\0\0" + tiff
data = b"\xff\xd8" + app1 + rest
if cut:
    data = data[: len(data) * 2 // 5]
open(path, "wb").write(data)
EOF
}

make_one() {
  local i=$1
  local orientation_names=(_ TopLeft TopRight BottomRight BottomLeft LeftTop RightTop RightBottom LeftBottom)
  local width=$((4000 / shrink)) height=$((3000 / shrink))
  if [ $(((i / 8) % 2)) = 1 ]; then
    width=$((3000 / shrink))
    height=$((4000 / shrink))
  fi
  local kind=baseline
  if [ "$count" -ge 20 ] && [ $((i % 40)) = 39 ]; then kind=truncated
  elif [ $((i % 10)) = 3 ]; then kind=png
  elif [ $((i % 10)) = 7 ]; then kind=cmyk
  elif [ $((i % 5)) = 1 ]; then kind=progressive
  fi
  local orientation=$((i % 8 + 1))
  local quality=$((30 + $(pick "$i" 1 69)))
  local content
  content=$(pick "$i" 2 5)  # 0 smooth, 1-3 grain of that strength, 4 gradient
  local hue1 hue2
  hue1=$(pick "$i" 3 360)
  hue2=$(pick "$i" 4 360)
  local colour1="hsl($hue1,60%,70%)" colour2="hsl($hue2,50%,30%)"
  local small="$((width / 10))x$((height / 10))"
  local -a picture
  if [ "$kind" = png ]; then
    # A screenshot (flat colours, a band of gradient) or a plain gradient: what phones save as PNG.
    if [ $((i % 20)) -lt 10 ]; then
      picture=(-size "${width}x${height}" xc:"$colour1" -fill "$colour2"
        -draw "rectangle $((width / 20)),$((height / 12)) $((width * 19 / 20)),$((height / 5))"
        \( -size "$((width * 9 / 10))x$((height / 8))" gradient:"$colour2-$colour1" \)
        -geometry "+$((width / 20))+$((height / 3))" -composite)
    else
      picture=(-size "$small" gradient:"$colour1-$colour2" -resize "${width}x${height}!")
    fi
  elif [ "$content" = 4 ]; then
    # Gradients are drawn small and enlarged: the same smooth picture at a fraction of the cost.
    local shape=gradient
    [ $((i % 2)) = 1 ] && shape=radial-gradient
    picture=(-size "$small" "$shape:$colour1-$colour2" -resize "${width}x${height}!")
  else
    picture=(-seed $((seed * 100000 + i)) -size "$small" plasma:fractal -blur 0x2 -resize "${width}x${height}!")
    if [ "$content" != 0 ]; then
      picture+=(\( -size "${width}x${height}" "tile:$work/grain-$content.png" \) -compose overlay -composite)
      # Grained files stay at or under about 8 MB.
      local most=(0 96 90 85)
      [ "$quality" -gt "${most[$content]}" ] && quality=${most[$content]}
    fi
  fi

  local name file
  name=$(printf 'IMG_%04d' "$i")
  case $kind in
    png)
      # Most PNGs named as the JPEGs are, as a phone's share sheet leaves them.
      if [ $((i % 20)) = 13 ]; then file=$name.png; else file=$name.jpg; fi
      convert "${picture[@]}" -depth 8 -define png:exclude-chunk=date,time "PNG:$out/$file"
      orientation=0
      quality=0
      ;;
    *)
      file=$name.jpg
      local -a coding=(-quality "$quality" -density 72 -units PixelsPerInch -sampling-factor 2x2)
      [ "$kind" = cmyk ] && coding+=(-colorspace CMYK)
      [ "$kind" = progressive ] && coding+=(-interlace JPEG)
      convert "${picture[@]}" "${coding[@]}" "JPEG:$out/$file"
      splice "$out/$file" "$orientation" "$((i % 3 == 2 ? 1 : 0))" "$([ "$kind" = truncated ] && echo 1 || echo 0)"
      ;;
  esac
  # What a reader finds in the file: its format by content, colours, coding and orientation.
  local expected="JPEG sRGB None ${orientation_names[$orientation]}" read
  [ "$kind" = png ] && expected="PNG sRGB None Undefined"
  [ "$kind" = cmyk ] && expected="JPEG CMYK None ${orientation_names[$orientation]}"
  [ "$kind" = progressive ] && expected="JPEG sRGB JPEG ${orientation_names[$orientation]}"
  read=$(identify -ping -format '%m %[colorspace] %[interlace] %[orientation]' "$out/$file" 2>/dev/null || true)
  if [ "$read" != "$expected" ]; then
    echo "make-phone-photos: $file reads '$read', not '$expected'" >&2
    return 1
  fi
  local format=jpeg contents=(smooth grain1 grain2 grain3 gradient screenshot)
  if [ "$kind" = png ]; then
    format=png
    content=$(($((i % 20)) < 10 ? 5 : 4))
  fi
  printf '%s\t%s\t%s\t%s\t%d\t%d\t%d\t%d\t%d\n' "$file" "$format" "$kind" "${contents[$content]}" "$width" \
    "$height" "$orientation" "$quality" "$(stat -c %s "$out/$file")"
}

export -f make_one pick splice
export out count seed shrink work
# shellcheck disable=SC2016  # $1 is the worker shell's own argument
seq 0 $((count - 1)) | xargs -P "$jobs" -I{} bash -c 'set -euo pipefail; make_one "$1"' make_one {} >"$work/manifest" || {
  echo "make-phone-photos: a photo could not be made" >&2
  exit 1
}
{
  echo "$stamp"
  printf 'file\tformat\tkind\tcontent\twidth\theight\torientation\tquality\tbytes\n'
  sort "$work/manifest"
} >"$out/manifest.tsv"
echo "make-phone-photos: $count photos in $out"
