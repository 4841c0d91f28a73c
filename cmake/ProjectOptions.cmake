# One interface target carries the language level, the warnings and the Qt safety defines,
# so every library, test and benchmark is compiled the same way.
add_library(korvani_options INTERFACE)
target_compile_features(korvani_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(korvani_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                                 -Wold-style-cast -Wcast-align -Woverloaded-virtual)
# GCC 12's optimiser reports -Wmaybe-uninitialized and -Wrestrict on sound code in std::string
# and std::optional<QString> (known false positives); they stay on in debug builds, where they
# are reliable.
target_compile_options(korvani_options INTERFACE
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-maybe-uninitialized -Wno-restrict>)
if(KORVANI_WERROR)
  target_compile_options(korvani_options INTERFACE -Werror)
endif()
target_compile_definitions(korvani_options INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT
                                                     QT_NO_KEYWORDS QT_NO_FOREACH)

set(KORVANI_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
if(KORVANI_SANITIZE)
  target_compile_options(korvani_options INTERFACE -fsanitize=${KORVANI_SANITIZE} -fno-omit-frame-pointer
                                                   -fno-sanitize-recover=all)
  target_link_options(korvani_options INTERFACE -fsanitize=${KORVANI_SANITIZE})
endif()
