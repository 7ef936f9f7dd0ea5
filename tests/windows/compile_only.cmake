# Turns a cross build for Windows into a compile-only check, for a machine that
# has no Windows builds of OpenSSL and SQLite: their headers come from the
# build host (CORVANE_HOST_HEADER_DIRS, searched after every header of the
# cross compiler, so they never stand in for a Windows header), and nothing is
# linked. Injected into the project with
#   -DCMAKE_PROJECT_Corvane_INCLUDE=<this file>
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/headers_only)

# Every "link" only marks its target as made; every translation unit is still
# compiled, and static libraries are still archived.
foreach(language C CXX)
  set(CMAKE_${language}_LINK_EXECUTABLE "\"${CMAKE_COMMAND}\" -E touch <TARGET>")
  set(CMAKE_${language}_CREATE_SHARED_LIBRARY "\"${CMAKE_COMMAND}\" -E touch <TARGET> <TARGET_IMPLIB>")
  set(CMAKE_${language}_CREATE_SHARED_MODULE "\"${CMAKE_COMMAND}\" -E touch <TARGET>")
endforeach()
