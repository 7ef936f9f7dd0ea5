# The Windows build, checked from a machine of another kind: every translation
# unit of the program compiled for 32-bit Windows, and the Win32 side of the
# seam with the code above it that needs neither OpenSSL nor SQLite run under
# wine64. Both skip (exit 77) when the cross tools are missing.
if(WIN32)
  return()
endif()
add_test(NAME windows.compile_i686
         COMMAND ${PROJECT_SOURCE_DIR}/tests/windows/compile_for_windows.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR}/test-work/windows-i686 $<TARGET_FILE_DIR:scramble_names>)
add_test(NAME windows.wine_x86_64
         COMMAND ${PROJECT_SOURCE_DIR}/tests/windows/run_wine_tests.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR}/test-work/windows-wine $<TARGET_FILE_DIR:make_resource_images>
                 ${JAVA_INCLUDE_PATH})
# Each runs a build of its own on up to two cores.
set_tests_properties(windows.compile_i686 windows.wine_x86_64 PROPERTIES
                     LABELS windows SKIP_RETURN_CODE 77 PROCESSORS 2 TIMEOUT 1800)
