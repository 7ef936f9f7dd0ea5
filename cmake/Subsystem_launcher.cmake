# The launcher (launcher/) and libcorvanenatives.so, the program's natives behind
# a JNI_OnLoad for a plain Java VM (tests, benchmarks, other clients).
corvane_library(corvane_launcher launcher)
target_link_libraries(corvane_launcher PUBLIC corvane_dbbinding corvane_natives)

add_library(corvanenatives SHARED launcher/natives_library/jni_onload.cpp)
target_compile_options(corvanenatives PRIVATE ${CORVANE_WARNINGS})
target_link_libraries(corvanenatives PRIVATE corvane_launcher corvane_globals)
# Only JNI_OnLoad and the shred native under its JNI name are exported; the
# linked static libraries stay internal.
set(natives_exports ${PROJECT_SOURCE_DIR}/launcher/natives_library/exports.map)
target_link_options(corvanenatives PRIVATE -Wl,--version-script=${natives_exports})
set_target_properties(corvanenatives PROPERTIES LINK_DEPENDS ${natives_exports})

# The export table is read with nm as an ELF object's; the Windows program's is
# checked with the rest of it (tests/windows/check_program.cmake).
if(CORVANE_BUILD_TESTS AND NOT WIN32)
  add_test(NAME natives_library_exports
           COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:corvanenatives>
                   "-DEXPECTED=JNI_OnLoad;Java_com_qovra_commons_crypt_SecureTransportManager_shred"
                   -P ${PROJECT_SOURCE_DIR}/tests/natives/check_exports.cmake)
endif()
