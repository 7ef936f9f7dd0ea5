# Shared part of the mingw-w64 toolchain files; CORVANE_MINGW_TRIPLET names the
# target. Thread support must be the posix model (winpthreads), which
# std::thread needs: Debian names those compilers "<triplet>-g++-posix", most
# other systems ship only that model under the plain name.
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${CORVANE_MINGW_TRIPLET}")

find_program(CORVANE_MINGW_CXX NAMES ${CORVANE_MINGW_TRIPLET}-g++-posix ${CORVANE_MINGW_TRIPLET}-g++)
find_program(CORVANE_MINGW_CC NAMES ${CORVANE_MINGW_TRIPLET}-gcc-posix ${CORVANE_MINGW_TRIPLET}-gcc)
find_program(CORVANE_MINGW_WINDRES NAMES ${CORVANE_MINGW_TRIPLET}-windres)
set(CMAKE_CXX_COMPILER ${CORVANE_MINGW_CXX})
set(CMAKE_C_COMPILER ${CORVANE_MINGW_CC})
set(CMAKE_RC_COMPILER ${CORVANE_MINGW_WINDRES})

# Libraries and headers for the target come from the target's own root (a
# package manager's tree of Windows builds, such as vcpkg's, adds itself to
# this list); programs run during the build are the build host's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${CORVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Executables carry the compiler's run-time libraries (libstdc++, libgcc,
# winpthreads) inside, so that only Windows's own DLLs must lie beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
