# A cross build has no GoogleTest libraries for its target: it builds them from
# the sources that Debian's libgtest-dev installs, and every find_package(GTest)
# of the project then finds these (through the redirection folder that
# find_package searches before anything else).
set(CORVANE_GTEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest's source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${CORVANE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its own code is not held to the project's warnings-as-errors.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake
     "# GoogleTest is built from its sources in this build (cmake/GoogleTestFromSource.cmake).\n")
