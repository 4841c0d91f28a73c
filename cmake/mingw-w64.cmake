# Cross build for 64-bit Windows with MinGW-w64 (the POSIX thread variant, for std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KORVANI_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVANI_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVANI_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVANI_MINGW_PREFIX}-windres)

# Libraries built for Windows (GoogleTest, libsodium) live in a cache folder outside the sources.
set(KORVANI_WIN64_PREFIX "$ENV{KORVANI_WIN64_PREFIX}")
if(NOT KORVANI_WIN64_PREFIX)
  set(KORVANI_WIN64_PREFIX "/work/.cache/korvani-win64/prefix")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${KORVANI_MINGW_PREFIX} ${KORVANI_WIN64_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${KORVANI_WIN64_PREFIX}/lib/pkgconfig:/usr/${KORVANI_MINGW_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The program and Qt share the compiler's runtime DLLs (one C++ runtime, so exceptions cross
# between them); the core-only build links everything in, so its tests run without DLLs beside them.

# The tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine64)
