#!/usr/bin/env bash
# Builds and runs the benchmarks (Windows ones under Wine). Prints their figures.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh"
source "$root/scripts/wine-env.sh"
trap wine_session_stop EXIT
wine_display_start
wine_prefix_start
for exe in "$root"/build/bench/*/bench_*.exe; do
  [ "$(basename "$exe")" = bench_cropview.exe ] && continue
  [ "$(basename "$exe")" = bench_resize.exe ] && continue
  [ "$(basename "$exe")" = bench_verify.exe ] && continue
  [ "$(basename "$exe")" = bench_repair.exe ] && continue
  [ "$(basename "$exe")" = bench_facecrop.exe ] && continue
  echo "== $(basename "$exe")"
  wine "$exe"
done

# The crop view, on real photos: the MATE desktop's backgrounds (a Debian package, unpacked here
# without installing it), one of them enlarged to 24 megapixels for the timing. ImageMagick makes
# the references the view is compared with.
echo "== bench_cropview.exe"
work="$root/build/bench-cropview"
mkdir -p "$work"
backgrounds=/usr/share/backgrounds/mate
if [ ! -d "$backgrounds/nature" ]; then
  if [ ! -d "$work/mate/usr/share/backgrounds/mate/nature" ]; then
    (cd "$work" && apt-get download mate-backgrounds >/dev/null 2>&1 && dpkg -x mate-backgrounds_*.deb mate) || true
  fi
  backgrounds="$work/mate/usr/share/backgrounds/mate"
fi
photos=()
for f in nature/Wood.jpg nature/LadyBird.jpg nature/TwoWings.jpg nature/Storm.jpg abstract/Elephants_5640x3172.jpg; do
  [ -f "$backgrounds/$f" ] && cp "$backgrounds/$f" "$work/" && photos+=("$(basename "$f")")
done
if [ -f "$work/Elephants_5640x3172.jpg" ]; then
  [ -f "$work/photo-24mp.jpg" ] || convert "$work/Elephants_5640x3172.jpg" -resize 6000x4000^ -gravity center \
    -extent 6000x4000 -quality 92 "$work/photo-24mp.jpg"
else
  # No photos to be had: a fractal landscape of the same size stands in.
  [ -f "$work/photo-24mp.jpg" ] || convert -size 6000x4000 -seed 7 plasma:green-blue -quality 92 "$work/photo-24mp.jpg"
fi
photos+=(photo-24mp.jpg)
printf '%s\n' "${photos[@]}" >"$work/photos.txt"
bench="$root/build/bench/cropview/bench_cropview.exe"
winwork="Z:${work//\//\\}"
wine "$bench" plan "$winwork"
rm -f "$work"/ref-*.ppm
tr -d '\r' <"$work/plan.txt" | while read -r n photo zoom angle w h x y; do
  gx=$([ "$x" -ge 0 ] && echo "+$x" || echo "$x")
  gy=$([ "$y" -ge 0 ] && echo "+$y" || echo "$y")
  convert -size 316x372 xc:white \( "$work/$photo" -rotate "$angle" -resize "${w}x${h}!" \) \
    -geometry "$gx$gy" -composite -depth 8 "$work/ref-$n.ppm"
done
wine "$bench" run "$winwork" "$winwork\\photo-24mp.jpg"

# The verification run on the 30 MATE backgrounds (JPEG and PNG, 1.3 to 17.9 megapixels, 100
# megapixels in all), beside one GDI+ load and one check per file and a Pillow loop over the same
# files, run natively: python3-pil is installed for this benchmark only.
echo "== bench_verify.exe"
vwork="$root/build/bench-verify"
mkdir -p "$vwork/photos"
vbackgrounds=/usr/share/backgrounds/mate
[ -d "$vbackgrounds" ] || vbackgrounds="$root/build/bench-cropview/mate/usr/share/backgrounds/mate"
if [ ! -d "$vbackgrounds" ]; then
  (cd "$vwork" && apt-get download mate-backgrounds >/dev/null 2>&1 && dpkg -x mate-backgrounds_*.deb mate) || true
  vbackgrounds="$vwork/mate/usr/share/backgrounds/mate"
fi
[ -d "$vbackgrounds" ] && find "$vbackgrounds" -type f \( -name '*.jpg' -o -name '*.png' \) -exec cp -n {} "$vwork/photos/" \;
dpkg -s python3-pil >/dev/null 2>&1 || apt-get install -y python3-pil >/dev/null 2>&1 ||
  (apt-get update >/dev/null 2>&1 && apt-get install -y python3-pil >/dev/null 2>&1) || true
vwin="Z:${vwork//\//\\}"
if [ -n "$(ls -A "$vwork/photos")" ]; then
  wine "$root/build/bench/verify/bench_verify.exe" --photos "$vwin\\photos" --work "$vwin" --python /usr/bin/python3 --rounds 3
else
  wine "$root/build/bench/verify/bench_verify.exe"  # no backgrounds to be had: generated photos
fi

# The batch resize through the window on 100 photos of 8 to 12 megapixels, made once from the MATE
# backgrounds (fractal landscapes stand in when those cannot be had), against ImageMagick's
# -sample of the same photos file by file in the same run; then one photo on the resample chain
# the run replaced against the run's direct road.
echo "== bench_resize.exe"
rwork="$root/build/bench-resize"
mkdir -p "$rwork/photos" "$rwork/out" "$rwork/magick"
rbackgrounds=/usr/share/backgrounds/mate
[ -d "$rbackgrounds" ] || rbackgrounds="$root/build/bench-cropview/mate/usr/share/backgrounds/mate"
if [ ! -d "$rbackgrounds" ]; then
  (cd "$rwork" && apt-get download mate-backgrounds >/dev/null 2>&1 && dpkg -x mate-backgrounds_*.deb mate) || true
  rbackgrounds="$rwork/mate/usr/share/backgrounds/mate"
fi
rbases=()
for f in abstract/Elephants_5640x3172.jpg abstract/Elephants_3840x2160.jpg nature/TwoWings.jpg nature/Wood.jpg \
  nature/LadyBird.jpg nature/Storm.jpg nature/RainDrops.jpg nature/Blinds.jpg; do
  if [ -f "$rbackgrounds/$f" ]; then rbases+=("$rbackgrounds/$f"); fi
done
rsizes=(4000x3000 3840x2160 3648x2736 3264x2448 4032x2268)
for i in $(seq 0 99); do
  photo="$rwork/photos/photo-$(printf %03d "$i").jpg"
  if [ -f "$photo" ]; then continue; fi
  size=${rsizes[$((i % 5))]}
  if [ ${#rbases[@]} -gt 0 ]; then
    convert "${rbases[$((i % ${#rbases[@]}))]}" -resize "$size^" -gravity center -extent "$size" \
      -roll "+$((i * 37))+$((i * 23))" -quality $((88 + i % 8)) "$photo"
  else
    convert -size "$size" -seed "$i" plasma:green-blue -quality $((88 + i % 8)) "$photo"
  fi
done
rm -f "$rwork/out/"* "$rwork/magick/"*
rstart=$(date +%s.%N)
for photo in "$rwork/photos/"*.jpg; do
  convert "$photo" -sample '304x365!' "BMP3:$rwork/magick/$(basename "$photo").bmp"
done
rend=$(date +%s.%N)
# The same with ImageMagick's shrink-on-load hint, which lets libjpeg decode at a quarter or half
# of the size (its pixels then differ from a sample of the full decode).
rhstart=$(date +%s.%N)
for photo in "$rwork/photos/"*.jpg; do
  convert -define jpeg:size=608x730 "$photo" -sample '304x365!' "BMP3:$rwork/magick/$(basename "$photo").hint.bmp"
done
rhend=$(date +%s.%N)
# libjpeg-turbo's own djpeg over the same photos: the whole decode, and the decode at a quarter of
# the size that ImageMagick's hint gets.
rdstart=$(date +%s.%N)
for photo in "$rwork/photos/"*.jpg; do djpeg -bmp -outfile /dev/null "$photo"; done
rdend=$(date +%s.%N)
for photo in "$rwork/photos/"*.jpg; do djpeg -scale 1/4 -bmp -outfile /dev/null "$photo"; done
rqend=$(date +%s.%N)
rwin="Z:${rwork//\//\\}"
rprogram=$(wine "$root/build/bench/resize/bench_resize.exe" run "$rwin\\photos" "$rwin\\out" | tr -d '\r')
echo "$rprogram" | grep -av '^rate='
awk -v a="$rstart" -v b="$rend" -v n="$(ls "$rwork/photos" | wc -l)" -v r="$(echo "$rprogram" | sed -n 's/^rate=//p')" \
  'BEGIN { s = b - a; m = n / s; printf "ImageMagick -sample 304x365! to BMP3, file by file: %d photos in %.2f s: %.2f pictures/s; the program: %.2f pictures/s, %.2f x ImageMagick'"'"'s rate (goal: 1.5 x)\n", n, s, m, r, r / m }'
awk -v a="$rhstart" -v b="$rhend" -v n="$(ls "$rwork/photos" | wc -l)" -v r="$(echo "$rprogram" | sed -n 's/^rate=//p')" \
  'BEGIN { s = b - a; m = n / s; printf "ImageMagick with -define jpeg:size=608x730, file by file: %.2f s: %.2f pictures/s; the program: %.2f x its rate (goal: 2.5 x)\n", s, m, r / m }'
awk -v a="$rdstart" -v b="$rdend" -v c="$rqend" -v n="$(ls "$rwork/photos" | wc -l)" -v r="$(echo "$rprogram" | sed -n 's/^rate=//p')" \
  'BEGIN { s = b - a; q = c - b; printf "djpeg, file by file: %.2f pictures/s whole, %.2f at a quarter; the program: %.2f x and %.2f x\n", n / s, n / q, r / (n / s), r / (n / q) }'
wine "$root/build/bench/resize/bench_resize.exe" chain "$rwin\\photos\\photo-000.jpg" "$rwin\\chain.bmp" | tr -d '\r' | grep -av '^chain='

# The repair through the window on 200 phone photos (scripts/make-phone-photos.sh, made once into
# build/bench-repair/photos: some minutes), to the ID card's rules with 14 to 40 KB, against
# ImageMagick doing the same work file by file, two processes at a time of one thread each, so
# that both use the machine's two processors; both outputs verified by the program's verification.
echo "== bench_repair.exe"
pwork="$root/build/bench-repair"
nice -n 10 bash "$root/scripts/make-phone-photos.sh" "$pwork/photos" 200
# The photos alone, without the manifest beside them: hard links, made in no time.
rm -rf "$pwork/in" "$pwork/out" "$pwork/magick"
mkdir -p "$pwork/in" "$pwork/out" "$pwork/magick"
ln "$pwork"/photos/IMG_* "$pwork/in/"
pwin="Z:${pwork//\//\\}"
pprogram=$(wine "$root/build/bench/repair/bench_repair.exe" run "$pwin\\in" "$pwin\\out" | tr -d '\r' | iconv -f GBK -t UTF-8)
echo "$pprogram" | grep -av '^rate=\|^passed='
pstart=$(date +%s.%N)
find "$pwork/in" -name 'IMG_*' -printf '%f\n' | sort |
  MAGICK_THREAD_LIMIT=1 xargs -P 2 -I{} sh -c 'convert "$1/in/$2" -auto-orient -gravity center -crop 358:441 +repage \
    -resize "358x441!" -density 350 -define jpeg:extent=40kb "$1/magick/${2%.*}.jpg" 2>/dev/null || true' sh "$pwork" {}
pend=$(date +%s.%N)
pmagick=$(wine "$root/build/bench/repair/bench_repair.exe" verify "$pwin\\magick" | tr -d '\r')
awk -v a="$pstart" -v b="$pend" -v n="$(find "$pwork/in" -name 'IMG_*' | wc -l)" \
  -v r="$(echo "$pprogram" | sed -n 's/^rate=//p')" -v pp="$(echo "$pprogram" | sed -n 's/^passed=//p')" \
  -v mp="$(echo "$pmagick" | sed -n 's/^passed=//p')" -v mf="$(echo "$pmagick" | sed -n 's/^failed=//p')" \
  'BEGIN { s = b - a; m = n / s; printf "ImageMagick, two at a time: %d photos in %.2f s: %.2f pictures/s; its %d files: %d pass the rules (%.1f %% of the photos)\n", n, s, m, mp + mf, mp, 100 * mp / n;
           printf "the program: %.2f pictures/s, %.2f x ImageMagick'"'"'s rate (goal: 2 x); %d pass (%.1f %% of the photos)\n", r, r / m, pp, 100 * pp / n }'
# The batch crop by faces through the window on 100 phone portraits of 12 megapixels, made once
# from dlib's annotated faces (the source the bootstrap unpacked), against ImageMagick's plain
# centre crop, resize to 316 x 372 and JPEG of the same files, two processes at a time, in the
# same run; the process's peak memory during the batch on 10 workers; and one search as "自动"
# makes it on the window thread and off it.
echo "== bench_facecrop.exe"
fwork="$root/build/bench-facecrop"
mkdir -p "$fwork/photos" "$fwork/out" "$fwork/magick"
ffaces=$(ls -d "$root"/.deps/src/dlib-*/examples/faces | head -1)
fwin="Z:${fwork//\//\\}"
fexe="$root/build/bench/facecrop/bench_facecrop.exe"
wine "$fexe" make "Z:$ffaces" "$fwin\\photos" 100 | tr -d '\r'
rm -f "$fwork/out/"* "$fwork/magick/"*
fmstart=$(date +%s.%N)
ls "$fwork/photos/"*.jpg | xargs -P 2 -I{} sh -c \
  'convert "$1" -auto-orient -resize "316x372^" -gravity center -extent 316x372 -quality 90 "$2/$(basename "$1")"' \
  _ {} "$fwork/magick"
fmend=$(date +%s.%N)
fprogram=$(wine "$fexe" run "$fwin\\photos" "$fwin\\out" 10 | tr -d '\r')
echo "$fprogram" | grep -av '^rate=\|^peak='
awk -v a="$fmstart" -v b="$fmend" -v n="$(ls "$fwork/photos" | wc -l)" \
  -v r="$(echo "$fprogram" | sed -n 's/^rate=//p')" -v p="$(echo "$fprogram" | sed -n 's/^peak=//p')" \
  'BEGIN { s = b - a; m = n / s; printf "ImageMagick centre crop, resize to 316x372 and JPEG, two at a time: %d photos in %.2f s: %.2f pictures/s; the program: %.2f pictures/s (goal: 8), %.2f x ImageMagick'"'"'s rate (goal: 1 x); peak memory %.0f MB (goal: 600 MB at most)\n", n, s, m, r, r / m, p }'
wine "$fexe" search "$fwin\\photos\\portrait-000.jpg" | tr -d '\r'

# The decoders' benchmark runs natively, against libjpeg-turbo's own djpeg.
echo "== decode_bench (native)"
cmake -S "$root" -B "$root/build-native-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-native-bench" --target decode_bench >/dev/null
"$root/build-native-bench/bench/decode/decode_bench"
