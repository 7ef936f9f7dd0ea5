# The launcher (launcher/) and libcorvanenatives.so, the program's natives behind
# a JNI_OnLoad for a plain Java VM (tests, benchmarks, other clients).
corvane_library(corvane_launcher launcher)
target_link_libraries(corvane_launcher PUBLIC corvane_dbbinding corvane_natives)

add_library(corvanenatives SHARED launcher/natives_library/jni_onload.cpp)
target_compile_options(corvanenatives PRIVATE ${CORVANE_WARNINGS})
target_link_libraries(corvanenatives PRIVATE corvane_launcher corvane_globals)
# Only JNI_OnLoad is exported; the linked static libraries stay internal.
target_link_options(corvanenatives PRIVATE -Wl,--exclude-libs,ALL)
