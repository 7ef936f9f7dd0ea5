# Tests of the key material, the string scrambler's stored names and their tools.
# Included after the test suites exist.

if(TARGET crypto_tests)
  corvane_stored_names(crypto_tests ${PROJECT_SOURCE_DIR}/tests/crypto/data/stored_names_test.list
                       stored_names_probe)
  target_compile_definitions(crypto_tests PRIVATE CORVANE_KEY_SET_DIR="${CORVANE_KEY_SET_DIR}"
                                                  CORVANE_GENERATED_DIR="${CMAKE_BINARY_DIR}/generated")
endif()

# The tools are built for the build host alone.
if(CMAKE_CROSSCOMPILING)
  return()
endif()
add_test(NAME tools.make_key_set
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:make_key_set> -DWORK=${CMAKE_BINARY_DIR}/test-work/make_key_set
                 -P ${PROJECT_SOURCE_DIR}/tests/tools/make_key_set_test.cmake)
add_test(NAME tools.scramble_names
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:scramble_names> -DSEED_A=${CORVANE_SCRAMBLER_SEED_A}
                 -DSEED_B=${CORVANE_SCRAMBLER_SEED_B} -DWORK=${CMAKE_BINARY_DIR}/test-work/scramble_names
                 -P ${PROJECT_SOURCE_DIR}/tests/tools/scramble_names_test.cmake)
set_tests_properties(tools.make_key_set tools.scramble_names PROPERTIES LABELS tools)
