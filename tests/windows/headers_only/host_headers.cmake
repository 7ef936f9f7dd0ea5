# corvane_host_headers(<target> <pattern>...): an interface target whose users
# find the build host's headers that match the patterns (relative to a folder
# of CORVANE_HOST_HEADER_DIRS), and those alone: they are linked into a folder
# of the build, which is searched after all of the cross compiler's own
# headers. The host's folders themselves are never searched, since the C++
# library would then pick up glibc headers that it probes for.
set(CORVANE_HOST_HEADER_DIRS /usr/include CACHE STRING
    "Folders of the build host's OpenSSL and SQLite headers, for the compile-only check")

function(corvane_host_headers target)
  set(staged ${CMAKE_BINARY_DIR}/host_headers)
  set(found FALSE)
  foreach(dir IN LISTS CORVANE_HOST_HEADER_DIRS)
    foreach(pattern IN LISTS ARGN)
      file(GLOB matches RELATIVE ${dir} LIST_DIRECTORIES false ${dir}/${pattern})
      foreach(header IN LISTS matches)
        get_filename_component(folder ${staged}/${header} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        file(CREATE_LINK ${dir}/${header} ${staged}/${header} SYMBOLIC)
        set(found TRUE)
      endforeach()
    endforeach()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "No ${ARGN} in CORVANE_HOST_HEADER_DIRS (${CORVANE_HOST_HEADER_DIRS})")
  endif()
  add_library(${target} INTERFACE IMPORTED)
  target_compile_options(${target} INTERFACE "SHELL:-idirafter ${staged}")
endfunction()
