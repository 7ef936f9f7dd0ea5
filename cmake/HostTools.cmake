# Generators that run during the build (stored names, resource images) must run
# on the build host, so a cross build takes them from a build for the host:
#
#   cmake -S . -B build-host && cmake --build build-host --target scramble_names
#   cmake ... -DCORVANE_HOST_TOOLS_DIR=$PWD/build-host/tools
#
# Each tool becomes an imported executable under its usual target name, so the
# rules that run it are the same in both kinds of build.
set(CORVANE_HOST_TOOLS_DIR "" CACHE PATH "Folder of the generators built for the build host (cross builds)")
set(CORVANE_HOST_TOOLS scramble_names)
if(EXISTS ${PROJECT_SOURCE_DIR}/tools/make_resource_images.cpp)
  list(APPEND CORVANE_HOST_TOOLS make_resource_images)
endif()

foreach(tool IN LISTS CORVANE_HOST_TOOLS)
  find_program(CORVANE_HOST_${tool} ${tool} PATHS ${CORVANE_HOST_TOOLS_DIR} NO_DEFAULT_PATH)
  if(NOT CORVANE_HOST_${tool})
    message(FATAL_ERROR "A cross build runs ${tool} on this machine: build it for this machine "
                        "(cmake --build <host build> --target ${CORVANE_HOST_TOOLS}) and give its "
                        "folder with -DCORVANE_HOST_TOOLS_DIR=<host build>/tools")
  endif()
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${CORVANE_HOST_${tool}})
endforeach()
