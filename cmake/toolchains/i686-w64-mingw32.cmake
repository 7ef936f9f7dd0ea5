# Cross build of the 32-bit Windows program with Debian's (or any) mingw-w64
# posix-thread compilers:
#   cmake -S . -B build-win32 --toolchain cmake/toolchains/i686-w64-mingw32.cmake
# See the README's "Building the Windows program" for the libraries it needs.
set(CORVANE_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
