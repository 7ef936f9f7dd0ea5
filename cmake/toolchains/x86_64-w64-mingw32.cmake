# Cross build of a 64-bit Windows build with the mingw-w64 posix-thread
# compilers (used to run the Windows side under wine64, which runs no 32-bit
# programs on a 64-bit-only kernel):
#   cmake -S . -B build-win64 --toolchain cmake/toolchains/x86_64-w64-mingw32.cmake
set(CORVANE_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
