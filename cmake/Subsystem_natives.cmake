# Native-method helpers shared by every registering subsystem (crypto/natives/).
# The JNI headers are the installed JDK's, found from its javac when JAVA_HOME is not given.
find_package(Java 17 REQUIRED COMPONENTS Development)
if(NOT JAVA_HOME AND "$ENV{JAVA_HOME}" STREQUAL "")
  get_filename_component(javac_path ${Java_JAVAC_EXECUTABLE} REALPATH)
  get_filename_component(JAVA_HOME ${javac_path} DIRECTORY)
  get_filename_component(JAVA_HOME ${JAVA_HOME} DIRECTORY)
endif()
if(WIN32)
  # The Windows program starts its VM through the application library and links
  # no JVM: it needs jni.h, which is the same in every JDK, and the project's own
  # jni_md.h for Windows in place of the JDK's platform folder.
  if(NOT JAVA_HOME)
    set(JAVA_HOME $ENV{JAVA_HOME})
  endif()
  find_path(CORVANE_JNI_INCLUDE_DIR jni.h PATHS ${JAVA_HOME}/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT CORVANE_JNI_INCLUDE_DIR)
    message(FATAL_ERROR "No jni.h under ${JAVA_HOME}/include: set JAVA_HOME or CORVANE_JNI_INCLUDE_DIR")
  endif()
  set(JNI_INCLUDE_DIRS ${CORVANE_JNI_INCLUDE_DIR} ${PROJECT_SOURCE_DIR}/platform/win32/jni)
else()
  find_package(JNI REQUIRED COMPONENTS JVM)
endif()

corvane_library(corvane_natives crypto/natives)
target_include_directories(corvane_natives PUBLIC ${JNI_INCLUDE_DIRS})
target_link_libraries(corvane_natives PUBLIC corvane_crypto)
corvane_stored_names(corvane_natives ${PROJECT_SOURCE_DIR}/crypto/natives/stored_names.txt natives_names)

if(CORVANE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  corvane_test_suite(natives_tests tests/natives corvane_natives)
endif()
