# The program Corvane with its embedded resources, and the stand-in application
# library "Corvane.dll" with the stand-in application's jar beside it, all in
# ${CMAKE_BINARY_DIR}/bin.
# By default the stand-in application library forwards to the VM of the JDK
# whose javac and jni.h the build uses (JAVA_HOME, or the javac on the path;
# cmake/Subsystem_natives.cmake).
if(JAVA_HOME)
  set(found_jdk_home ${JAVA_HOME})
else()
  file(TO_CMAKE_PATH "$ENV{JAVA_HOME}" found_jdk_home)
endif()
set(CORVANE_JDK_HOME ${found_jdk_home} CACHE PATH
    "JDK whose libjvm the stand-in application library forwards to (default: the JDK the build found)")
set(CORVANE_JVM_LIBRARY ${CORVANE_JDK_HOME}/lib/server/libjvm.so)
if(NOT WIN32)
  foreach(required ${CORVANE_JVM_LIBRARY} ${CORVANE_JDK_HOME}/include/jni.h)
    if(NOT EXISTS ${required})
      message(FATAL_ERROR "CORVANE_JDK_HOME (${CORVANE_JDK_HOME}) is not a JDK: ${required} does not exist. "
                          "Give the folder of an installed JDK with -DCORVANE_JDK_HOME=<folder>, or leave "
                          "it unset to use the JDK the build found (JAVA_HOME or the javac on the path).")
    endif()
  endforeach()
endif()
set(CORVANE_BIN_DIR ${CMAKE_BINARY_DIR}/bin)

corvane_stored_names(corvane_launcher ${PROJECT_SOURCE_DIR}/launcher/stored_names.txt launcher_names)
target_link_libraries(corvane_launcher PUBLIC corvane_platform)

# The splash bitmap, drawn at build time.
set(CORVANE_SPLASH_BMP ${CMAKE_BINARY_DIR}/resources/splash.bmp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/resources)
add_custom_command(OUTPUT ${CORVANE_SPLASH_BMP}
                   COMMAND make_resource_images --splash ${CORVANE_SPLASH_BMP}
                   DEPENDS make_resource_images
                   COMMENT "Drawing the splash bitmap" VERBATIM)

if(WIN32)
  # A GUI program without a console; its icon, splash bitmap and version block
  # are compiled into its resource section from the resource script.
  enable_language(RC)
  set(resource_script ${PROJECT_SOURCE_DIR}/resources/corvane.rc)
  set_source_files_properties(${resource_script} PROPERTIES OBJECT_DEPENDS ${CORVANE_SPLASH_BMP})
  add_library(corvane_resources OBJECT ${resource_script} ${CORVANE_SPLASH_BMP})
  target_include_directories(corvane_resources PRIVATE ${PROJECT_SOURCE_DIR}/resources ${CMAKE_BINARY_DIR}/resources)

  add_executable(Corvane WIN32 ${PROJECT_SOURCE_DIR}/launcher/program/main.cpp)
  target_compile_options(Corvane PRIVATE ${CORVANE_WARNINGS})
  target_link_libraries(Corvane PRIVATE corvane_launcher corvane_resources corvane_globals)
  set_target_properties(Corvane PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CORVANE_BIN_DIR})
  # The stand-in application library, its jar and the scenarios run on the build host.
  if(CORVANE_BUILD_TESTS)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/launcher ${CMAKE_BINARY_DIR}/tests/launcher)
  endif()
  return()
endif()

# Executables of this host have no resource section: the bitmap is embedded as data.
enable_language(ASM)
configure_file(${PROJECT_SOURCE_DIR}/resources/embedded/splash_bitmap.S.in
               ${CMAKE_BINARY_DIR}/resources/splash_bitmap.S @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/resources/splash_bitmap.S PROPERTIES
                            OBJECT_DEPENDS ${CORVANE_SPLASH_BMP})
add_library(corvane_resources OBJECT ${CMAKE_BINARY_DIR}/resources/splash_bitmap.S
                                     ${CMAKE_BINARY_DIR}/resources/splash.bmp
                                     ${PROJECT_SOURCE_DIR}/resources/embedded/program_bitmaps.cpp)
target_include_directories(corvane_resources PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(corvane_resources PUBLIC corvane_platform)

add_executable(Corvane ${PROJECT_SOURCE_DIR}/launcher/program/main.cpp)
target_compile_options(Corvane PRIVATE ${CORVANE_WARNINGS})
target_link_libraries(Corvane PRIVATE corvane_launcher corvane_resources corvane_globals)
set_target_properties(Corvane PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CORVANE_BIN_DIR})
# The program exports the shred native under its JNI name and nothing else.
set(program_exports ${PROJECT_SOURCE_DIR}/launcher/program/exports.map)
target_link_options(Corvane PRIVATE -Wl,--export-dynamic -Wl,--version-script=${program_exports})
set_property(TARGET Corvane APPEND PROPERTY LINK_DEPENDS ${program_exports})

# corvane_application_library(<target> <folder> [definitions...]): the stand-in
# "Corvane.dll" in <folder>.
function(corvane_application_library target folder)
  add_library(${target} SHARED ${PROJECT_SOURCE_DIR}/launcher/application_library/application_library.cpp)
  target_compile_options(${target} PRIVATE ${CORVANE_WARNINGS})
  target_compile_definitions(${target} PRIVATE
                             CORVANE_JVM_LIBRARY="${CORVANE_JVM_LIBRARY}" ${ARGN})
  target_include_directories(${target} PRIVATE ${CORVANE_JDK_HOME}/include ${CORVANE_JDK_HOME}/include/linux)
  target_link_libraries(${target} PRIVATE corvane_platform)
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME Corvane PREFIX "" SUFFIX ".dll"
                                             LIBRARY_OUTPUT_DIRECTORY ${folder})
endfunction()
corvane_application_library(corvane_application_library ${CORVANE_BIN_DIR})

# The stand-in application's jar beside the library (the jar is built in java/).
add_custom_target(corvane_application_jar ALL
                  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_PROPERTY:corvane_app,JAR_FILE>
                          ${CORVANE_BIN_DIR}/corvane-app.jar
                  VERBATIM)
add_dependencies(corvane_application_jar corvane_app)

if(CORVANE_BUILD_TESTS)
  add_test(NAME program_exports
           COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:Corvane>
                   -DEXPECTED=Java_com_qovra_commons_crypt_SecureTransportManager_shred
                   -P ${PROJECT_SOURCE_DIR}/tests/natives/check_exports.cmake)
  add_test(NAME program_stored_names
           COMMAND ${PROJECT_SOURCE_DIR}/tests/natives/check_no_plain_names.sh $<TARGET_FILE:Corvane>
                   ${PROJECT_SOURCE_DIR})
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/launcher ${CMAKE_BINARY_DIR}/tests/launcher)
endif()
