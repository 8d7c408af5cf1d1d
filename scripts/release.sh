#!/usr/bin/env bash
# Sets everything up, builds the program, and leaves in build/release/ the file users download: a
# stripped Quillmere.exe (the very build the tests ran, without its debug information) and its
# symbols beside it, Quillmere.exe.debug, which a debugger finds through the program's debug link.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh" --target Quillmere
out="$root/build/release"
mkdir -p "$out"
objcopy=x86_64-w64-mingw32-objcopy
cd "$out"
"$objcopy" --only-keep-debug "$root/build/app/Quillmere.exe" Quillmere.exe.debug
"$objcopy" --strip-debug --strip-unneeded --add-gnu-debuglink=Quillmere.exe.debug \
  "$root/build/app/Quillmere.exe" Quillmere.exe
echo "release: $out/Quillmere.exe ($(stat -c %s Quillmere.exe) bytes), symbols in Quillmere.exe.debug ($(stat -c %s Quillmere.exe.debug) bytes)"
