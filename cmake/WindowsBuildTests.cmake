# The Windows builds, checked from a machine of another kind: this project
# configured with the toolchain files of cmake/toolchains/ against the static
# OpenSSL and SQLite of scripts/windows_libs.sh. Each builds on up to four cores
# and skips (exit 77) when the cross tools are missing or the libraries are not built.
#  - windows.program_i686: the product, Corvane.exe for 32-bit Windows, linked
#    and checked without running it (this kernel runs no 32-bit program).
#  - windows.wine_x86_64: the test suites built for 64-bit Windows and run
#    under wine64, with the hand-over between two processes and the
#    configuration file that libcrypto must not read.
#  - windows.openssl_folders: the program check's test of libcrypto's folders,
#    on images of each form (needs no cross tools).
add_test(NAME windows.program_i686
         COMMAND ${PROJECT_SOURCE_DIR}/tests/windows/build_program.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR}/test-work/windows-i686 $<TARGET_FILE_DIR:scramble_names>)
add_test(NAME windows.wine_x86_64
         COMMAND ${PROJECT_SOURCE_DIR}/tests/windows/run_wine_tests.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR}/test-work/windows-wine $<TARGET_FILE_DIR:scramble_names>)
set_tests_properties(windows.program_i686 windows.wine_x86_64 PROPERTIES
                     LABELS windows SKIP_RETURN_CODE 77 PROCESSORS 4 TIMEOUT 1800)
add_test(NAME windows.openssl_folders
         COMMAND ${CMAKE_COMMAND} -DWORK=${CMAKE_BINARY_DIR}/test-work/windows-openssl-folders
                 -P ${PROJECT_SOURCE_DIR}/tests/windows/openssl_folders_test.cmake)
set_tests_properties(windows.openssl_folders PROPERTIES LABELS windows TIMEOUT 60)
