#!/usr/bin/env bash
# Real photos without faces for the face tests: the MATE desktop's 30 backgrounds (Debian's
# mate-backgrounds), fetched with apt-get download and unpacked, not installed, into the folder
# given, once; an installed copy is linked instead. ctest runs this before the tests that read
# them (a set-up fixture). It never fails: when the package cannot be had it says so loudly, and
# those tests skip what needs the photos with a message of their own.
set -uo pipefail
dest=${1:?usage: fetch-test-photos.sh <folder>}
photos="$dest/backgrounds"
if [ -d "$photos" ] && [ -n "$(ls -A "$photos" 2>/dev/null)" ]; then
  echo "fetch-test-photos: $photos is ready"
  exit 0
fi
mkdir -p "$dest"
rm -rf "$photos"
if [ -d /usr/share/backgrounds/mate ]; then
  ln -s /usr/share/backgrounds/mate "$photos"
  echo "fetch-test-photos: linked the installed /usr/share/backgrounds/mate"
  exit 0
fi
unpacked="$dest/unpacked"
rm -rf "$unpacked" "$dest"/mate-backgrounds_*.deb
if (cd "$dest" && apt-get download mate-backgrounds >"$dest/fetch.log" 2>&1) &&
  dpkg -x "$dest"/mate-backgrounds_*.deb "$unpacked" >>"$dest/fetch.log" 2>&1 &&
  [ -d "$unpacked/usr/share/backgrounds/mate" ]; then
  mv "$unpacked/usr/share/backgrounds/mate" "$photos"
  rm -rf "$unpacked" "$dest"/mate-backgrounds_*.deb
  echo "fetch-test-photos: unpacked mate-backgrounds into $photos"
else
  echo "!!!!! fetch-test-photos: could not fetch the package mate-backgrounds (apt-get download; log:" \
    "$dest/fetch.log): the tests that need photos without faces will skip them !!!!!" >&2
fi
exit 0
