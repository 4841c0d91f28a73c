#!/usr/bin/env bash
# Cross-builds Korvani for 64-bit Windows with MinGW-w64 on Debian 12 and packs korvani-win64.zip.
#   scripts/windows.sh        install what is missing, build the libraries and Qt once, build Korvani
#                             and its tests, pack build/windows/korvani-win64.zip
#   scripts/windows.sh test   the same, then run the Windows tests under wine64 (see windows-test.sh)
#   scripts/windows.sh core   only the core libraries and their tests, run under wine64 (what CI runs)
#
# The libraries come from Debian's source packages, fetched with a source list of this script's
# own, and are built once into a cache folder outside the repository (KORVANI_WIN64_CACHE), which
# later runs reuse. The first run builds Qt and takes about an hour on two cores; after it, a
# rebuild of Korvani takes minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-build}
cache=${KORVANI_WIN64_CACHE:-/work/.cache/korvani-win64}
prefix=$cache/prefix
jobs=$(nproc 2>/dev/null || echo 2)
export KORVANI_WIN64_PREFIX=$prefix
toolchain=$root/cmake/mingw-w64.cmake

# What the build needs from Debian. The host Qt tools (moc, rcc, uic) are the same 6.4 as the
# Qt built for Windows.
packages=(mingw-w64 wine64 cmake ninja-build pkg-config autoconf automake libtool nasm
          libz-mingw-w64-dev libgtest-dev qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
          xvfb openbox xdotool x11-utils imagemagick zip unzip)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
mkdir -p "$cache/src" "$cache/logs"

# Debian's source packages, through a source list of our own: the system's lists stay as they are.
apt_opts=(-o Dir::Etc::SourceList="$cache/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o Dir::State::Lists="$cache/apt/lists" -o APT::Sandbox::User=root)
fetch_source() {  # fetch_source PACKAGE: prints the unpacked folder, Debian's patches applied
  local package=$1 dir=$cache/src/$1
  if [ ! -f "$dir/.unpacked" ]; then
    # Called in $(...): a marker file, not a variable, says the source lists are read already.
    if [ ! -f "$cache/apt/updated" ]; then
      mkdir -p "$cache/apt/lists/partial"
      echo "deb-src http://deb.debian.org/debian bookworm main" >"$cache/apt/sources.list"
      apt-get "${apt_opts[@]}" update -qq >&2
      touch "$cache/apt/updated"
    fi
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get "${apt_opts[@]}" source --download-only "$package" >&2)
    (cd "$dir" && tar xf ./*.orig.tar.*)
    local tree
    tree=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1)
    (cd "$tree" && tar xJf ../*.debian.tar.xz)
    if [ -f "$tree/debian/patches/series" ]; then
      (cd "$tree" && grep -v -e '^#' -e '^[[:space:]]*$' debian/patches/series |
         while read -r patch _; do patch -s -p1 <"debian/patches/$patch"; done)
    fi
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

cmake_library() {  # cmake_library NAME SOURCE [CMAKE ARGS...]: configure, build and install once
  local name=$1 source=$2
  shift 2
  echo "Building $name for Windows (log: $cache/logs/$name.log)"
  {
    cmake -S "$source" -B "$cache/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" &&
      cmake --build "$cache/build-$name" -j"$jobs" &&
      cmake --install "$cache/build-$name"
  } >"$cache/logs/$name.log" 2>&1 || { tail -n 30 "$cache/logs/$name.log"; exit 1; }
}

# GoogleTest from the sources of libgtest-dev.
[ -f "$prefix/lib/libgtest.a" ] || cmake_library googletest /usr/src/googletest

# libsodium (the settings password's hash).
if [ ! -f "$prefix/lib/libsodium.a" ]; then
  src=$(fetch_source libsodium)
  echo "Building libsodium for Windows (log: $cache/logs/libsodium.log)"
  (cd "$src" && autoreconf -fi &&
     ./configure --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix --prefix="$prefix" \
       --disable-shared --enable-static --disable-dependency-tracking &&
     make -j"$jobs" && make install) >"$cache/logs/libsodium.log" 2>&1 ||
    { tail -n 30 "$cache/logs/libsodium.log"; exit 1; }
fi

if [ "$mode" = core ]; then
  cmake --preset windows-core >/dev/null
  cmake --build --preset windows-core -j"$jobs"
  export WINEPREFIX=$cache/wineprefix WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  "$wine" build/windows-core/tests/korvani_core_tests.exe --gtest_brief=1
  exit 0
fi

# libjpeg-turbo (the prize pictures and the background).
[ -f "$prefix/lib/libjpeg.a" ] ||
  cmake_library libjpeg-turbo "$(fetch_source libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF

# libzip (reading workbooks); file names are UTF-8 on Windows too.
[ -f "$prefix/lib/libzip.a" ] ||
  cmake_library libzip "$(fetch_source libzip)" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF

# libxlsxwriter (writing workbooks). Its Windows file calls, which take UTF-8 names, are compiled
# only for MSVC: the MinGW build is let use them too, or Chinese folder names would be lost.
if [ ! -f "$prefix/lib/libxlsxwriter.a" ]; then
  src=$(fetch_source libxlsxwriter)
  if [ ! -f "$src/.wide-names" ]; then
    perl -0pi -e 's/#ifdef __MINGW32__\n#undef _WIN32\n#endif\n//' "$src/src/utility.c" "$src/src/packager.c"
    perl -0pi -e 's/if\(MSVC\)\n(\s*list\(APPEND LXW_SOURCES third_party\/minizip\/iowin32.c\))/if(WIN32)\n$1/' \
      "$src/CMakeLists.txt"
    touch "$src/.wide-names"
  fi
  cmake_library libxlsxwriter "$src" -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
fi

# Qt 6.4 (qtbase): Core, Gui, Widgets, PrintSupport and Test, as DLLs with their plugins. Sound on
# Windows goes through the system's own player, so Qt Multimedia is not needed there.
if [ ! -f "$prefix/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]; then
  src=$(fetch_source qt6-base)
  if [ ! -f "$src/.no-opengl-fix" ]; then
    # Qt 6.4.2 compiles a Windows OpenGL check even when OpenGL is left out of the build.
    perl -0pi -e 's/(static inline bool isSoftwareGl\(\)\n\{\n#if QT_CONFIG\(dynamicgl\))\n/$1 && QT_CONFIG(opengl)\n/' \
      "$src/src/plugins/platforms/windows/qwindowswindow.cpp"
    touch "$src/.no-opengl-fix"
  fi
  if [ ! -f "$src/.font-style-fix" ]; then
    # Qt 6.4.2 reads the first style of a font family that has none (Wine lists such families), which
    # ends the program in the font dialog: no style is a font it cannot match, not a crash.
    perl -0pi -e 's/(static QtFontStyle \*bestStyle\(QtFontFoundry \*foundry, const QtFontStyle::Key &styleKey,\n\s+const QString &styleName = QString\(\)\)\n\{\n)/$1    if (foundry->count == 0)\n        return nullptr;\n/; s/(        QtFontStyle \*style = bestStyle\(foundry, styleKey, styleName\);\n)/$1        if (!style)\n            continue;\n/' \
      "$src/src/gui/text/qfontdatabase.cpp"
    touch "$src/.font-style-fix"
  fi
  echo "Building Qt for Windows, about an hour on two cores (log: $cache/logs/qt.log)"
  {
    cmake -S "$src" -B "$cache/qt-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
      -DQT_BUILD_BENCHMARKS=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_network=OFF \
      -DFEATURE_opengl=OFF -DFEATURE_tabletevent=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
      -DFEATURE_system_zlib=ON -DFEATURE_zstd=OFF -DFEATURE_vulkan=OFF -DFEATURE_testlib=ON \
      -DFEATURE_printsupport=ON &&
      cmake --build "$cache/qt-build" -j"$jobs" &&
      cmake --install "$cache/qt-build"
  } >"$cache/logs/qt.log" 2>&1 || { grep -m5 -A5 'FAILED\|Error' "$cache/logs/qt.log"; exit 1; }
fi

# Qt's own Chinese texts where the Windows Qt looks for them, for the tests run from the build.
mkdir -p "$prefix/translations"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm /usr/share/qt6/translations/qt_zh_CN.qm "$prefix/translations/"

# Korvani and its tests.
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"

# The package: the program, the DLLs and plugins it loads, Qt's Chinese texts, the demo event and
# a short guide, in one folder that runs wherever it is unpacked.
out=$root/build/windows
package=$out/package/korvani
rm -rf "$out/package" "$out/korvani-win64.zip"
mkdir -p "$package"
bash scripts/make-demo.sh "$package" >/dev/null
cp build/windows/src/app/korvani.exe "$package/"
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport; do cp "$prefix/bin/$dll.dll" "$package/"; done
gcc_runtime=/usr/lib/gcc/x86_64-w64-mingw32/$(x86_64-w64-mingw32-gcc-posix -dumpversion)
cp "$gcc_runtime/libstdc++-6.dll" "$gcc_runtime/libgcc_s_seh-1.dll" \
   /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll /usr/x86_64-w64-mingw32/lib/zlib1.dll "$package/"
for plugin in platforms/qwindows styles/qwindowsvistastyle imageformats/qjpeg imageformats/qgif \
              imageformats/qico; do
  mkdir -p "$package/plugins/$(dirname "$plugin")"
  cp "$prefix/plugins/$plugin.dll" "$package/plugins/$plugin.dll"
done
mkdir -p "$package/translations"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm /usr/share/qt6/translations/qt_zh_CN.qm "$package/translations/"
printf '[Paths]\r\nPrefix = .\r\nPlugins = plugins\r\nTranslations = translations\r\n' >"$package/qt.conf"
# The guide is in GBK with CR LF, as Notepad on a Chinese Windows opens it.
sed 's/$/\r/' scripts/windows-guide.txt | iconv -f UTF-8 -t GBK >"$package/使用说明.txt"
find "$package" -name "*.exe" -o -name "*.dll" | xargs x86_64-w64-mingw32-strip --strip-unneeded
(cd "$out/package" && zip -qr -X "$out/korvani-win64.zip" korvani)
echo "Package: $out/korvani-win64.zip ($(du -h "$out/korvani-win64.zip" | cut -f1))"

if [ "$mode" = test ]; then
  bash scripts/windows-test.sh "$out/korvani-win64.zip"
fi
