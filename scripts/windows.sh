#!/usr/bin/env bash
# Cross-builds the core libraries and the core tests for Windows (MinGW-w64) on Debian 12.
#   scripts/windows.sh        install what is missing, build the libraries once, build the core
#   scripts/windows.sh test   the same, then run the core tests under wine64
set -euo pipefail
cd "$(dirname "$0")/.."
cache=${KORVANI_WIN64_CACHE:-/work/.cache/korvani-win64}
prefix=$cache/prefix
export KORVANI_WIN64_PREFIX=$prefix

missing=()
for p in mingw-w64 wine64 libgtest-dev autoconf automake libtool; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
mkdir -p "$cache/src"

# GoogleTest from the Debian sources of libgtest-dev.
if [ ! -f "$prefix/lib/libgtest.a" ]; then
  cmake -S /usr/src/googletest -B "$cache/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$cache/gtest-build" -j2
  cmake --install "$cache/gtest-build" >/dev/null
fi

# libsodium from its Debian source package, with Debian's patches.
if [ ! -f "$prefix/lib/libsodium.a" ]; then
  apt_opts=(-o Dir::Etc::SourceList="$cache/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o Dir::State::Lists="$cache/apt/lists")
  mkdir -p "$cache/apt/lists/partial"
  echo "deb-src http://deb.debian.org/debian bookworm main" >"$cache/apt/sources.list"
  apt-get "${apt_opts[@]}" update -qq
  (cd "$cache/src" && apt-get "${apt_opts[@]}" source --download-only libsodium)
  src=$(find "$cache/src" -maxdepth 1 -type d -name 'libsodium-*' | head -1)
  if [ -z "$src" ]; then
    (cd "$cache/src" && tar xzf libsodium_*.orig.tar.gz)
    src=$(find "$cache/src" -maxdepth 1 -type d -name 'libsodium-*' | head -1)
    (cd "$src" && tar xJf ../libsodium_*.debian.tar.xz &&
       while read -r patch; do patch -p1 <"debian/patches/$patch"; done <debian/patches/series)
  fi
  (cd "$src" && autoreconf -fi >/dev/null &&
     ./configure --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix --prefix="$prefix" \
       --disable-shared --enable-static --disable-dependency-tracking >/dev/null &&
     make -j2 >/dev/null && make install >/dev/null)
fi

cmake --preset windows-core >/dev/null
cmake --build --preset windows-core -j2

if [ "${1:-}" = "test" ]; then
  export WINEPREFIX=$cache/wineprefix WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  "$wine" build/windows-core/tests/korvani_core_tests.exe --gtest_brief=1
fi
