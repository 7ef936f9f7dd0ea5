# The SQLite binding (dbbinding/): the natives of NativeDb and NativeStmt.
corvane_library(corvane_dbbinding dbbinding)
target_link_libraries(corvane_dbbinding PUBLIC corvane_natives SQLite::SQLite3)
corvane_stored_names(corvane_dbbinding ${PROJECT_SOURCE_DIR}/dbbinding/stored_names.txt dbbinding_names)

if(CORVANE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  corvane_test_suite(dbbinding_tests tests/dbbinding corvane_dbbinding)
endif()
