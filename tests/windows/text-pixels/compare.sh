#!/usr/bin/env bash
# The Windows build's libraries draw text as the Linux ones do: text-pixels built natively
# against Debian's SDL2_ttf and cross against scripts/windows-deps' prefix, the .exe run under
# Wine, and their outputs compared byte for byte. Also, the .exe imports only Windows' DLLs.
#   compare.sh [PREFIX [OUT]]   PREFIX: default build-deps/windows-x64; OUT: build-deps/text-pixels
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
prefix=${1:-$root/build-deps/windows-x64}
out=${2:-$root/build-deps/text-pixels}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
fail() { echo "FAIL [text-pixels]: $*" >&2; exit 1; }

[ -f "$prefix/lib/libSDL2_ttf.a" ] || fail "no SDL2_ttf in $prefix: run scripts/windows-deps first"
[ -f "$font" ] || fail "no $font (fonts-dejavu-core)"
mkdir -p "$out"

cmake -S "$here" -B "$out/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$out/linux.log" 2>&1 &&
  nice ninja -C "$out/linux" -j2 >>"$out/linux.log" 2>&1 || fail "the Linux build failed: $out/linux.log"
cmake -S "$here" -B "$out/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DZORBO_WINDOWS_DEPS="$prefix" \
      >"$out/windows.log" 2>&1 &&
  nice ninja -C "$out/windows" -j2 >>"$out/windows.log" 2>&1 || fail "the Windows build failed: $out/windows.log"
exe=$out/windows/text-pixels.exe

# Windows' own DLLs only: no libstdc++, libgcc, winpthread, zlib or SDL2 DLL to ship.
"$root/scripts/windows-imports" "$exe" || fail "text-pixels.exe needs a DLL that Windows lacks"
echo "text-pixels.exe: $(stat -c %s "$exe") bytes"

"$out/linux/text-pixels" "$font" "$out/linux.bin" >"$out/linux.txt" || fail "the Linux program failed"

# A throwaway Wine prefix; no display, no Mono or Gecko to offer.
export WINEPREFIX=$root/build-deps/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine_font="Z:$(echo "$font" | tr / '\\')"
(cd "$out" && wine "$exe" "$wine_font" windows.bin) >"$out/windows.txt" 2>"$out/wine.log" ||
  fail "the Windows program failed under $(wine --version): $(tail -n 5 "$out/wine.log")"
tr -d '\r' <"$out/windows.txt" >"$out/windows.txt.unix" && mv "$out/windows.txt.unix" "$out/windows.txt"
echo "Linux:   $(head -n1 "$out/linux.txt")"
echo "Windows: $(head -n1 "$out/windows.txt") under $(wine --version)"

if ! cmp -s "$out/linux.bin" "$out/windows.bin"; then
  diff <(tail -n +2 "$out/linux.txt") <(tail -n +2 "$out/windows.txt") >&2 || true
  fail "the pixels differ: $(cmp "$out/linux.bin" "$out/windows.bin" 2>&1 | head -n1)"
fi
echo "text-pixels: $(($(wc -l <"$out/linux.txt") - 1)) strings, $(stat -c %s "$out/linux.bin") bytes, identical"
