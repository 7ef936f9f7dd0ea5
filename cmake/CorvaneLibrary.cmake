# corvane_library(<name> <dir>...): a static library of the *.cpp files directly in the
# given folders (relative to the source root). An empty library becomes an interface
# library so that later folders can be filled without touching the build files.
function(corvane_library name)
  set(sources)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  # The process globals are their own object library, linked into every program.
  list(FILTER sources EXCLUDE REGEX "/process_globals\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# corvane_test_suite(<name> <dir> <libraries>...): one GoogleTest executable of the
# *_test.cpp files in <dir> (and, outside Windows, in <dir>/posix: tests of what
# only the POSIX side of the seam has), registered with CTest test by test. A cross-built
# suite cannot be asked for its tests at build time: it is registered whole, run
# through CMAKE_CROSSCOMPILING_EMULATOR (wine64 for Windows), without the tests
# named in CORVANE_TESTS_LEFT_OUT (GoogleTest patterns).
function(corvane_test_suite name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*_test.cpp)
  if(NOT WIN32)
    file(GLOB posix_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/posix/*_test.cpp)
    list(APPEND sources ${posix_sources})
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN} corvane_globals GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE CORVANE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/${dir}/data")
  if(CMAKE_CROSSCOMPILING)
    set(filter)
    if(CORVANE_TESTS_LEFT_OUT)
      list(JOIN CORVANE_TESTS_LEFT_OUT ":" left_out)
      set(filter --gtest_filter=-${left_out})
    endif()
    add_test(NAME ${name} COMMAND ${name} ${filter})
    set_tests_properties(${name} PROPERTIES LABELS ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
  endif()
endfunction()
