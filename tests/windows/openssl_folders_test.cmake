# Checks openssl_folders.cmake, the program check's test of the folders that
# libcrypto reads from, against images holding each form of those folders:
#   cmake -DWORK=<work folder> -P openssl_folders_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/openssl_folders.cmake)

# Each case: a name, the number of problems expected, and the strings of its
# image (between other strings).
set(cases
    "OpenSSL's default prefix /|3|/ssl|/ssl/cert.pem|/ssl/certs|//lib/engines-3|//lib/ossl-modules"
    "backslashes|3|\\ssl\\cert.pem|\\\\server\\share\\lib\\engines-3|\\lib\\ossl-modules"
    "as OpenSSL_version reports them|3|C:/OpenSSL/ssl/cert.pem|OPENSSLDIR: \"/ssl\"|ENGINESDIR: \"//lib/engines-3\"|MODULESDIR: \"//lib/ossl-modules\""
    "a relative folder|1|ssl/cert.pem|C:/OpenSSL/lib/ossl-modules"
    "drive letters, either slash|0|C:/Program Files/Corvane/OpenSSL/ssl/cert.pem|d:\\OpenSSL\\lib\\engines-3|C:/Program Files/Corvane/OpenSSL/lib/ossl-modules|OPENSSLDIR: \"C:/Program Files/Corvane/OpenSSL/ssl\""
    "no engine or module folder|0|C:/OpenSSL/ssl/cert.pem"
    "no configuration folder|1|C:/OpenSSL/lib/ossl-modules")
set(failures)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" strings "${case}")
  list(POP_FRONT strings name expected)
  list(JOIN strings "\n" image)
  file(WRITE ${WORK}/image "random bytes\n${image}\nmore bytes\n")
  openssl_folder_problems(${WORK}/image problems)
  list(LENGTH problems found)
  if(NOT found EQUAL expected)
    list(JOIN problems "\n    " problems)
    list(APPEND failures "${name}: ${found} problems, expected ${expected}:\n    ${problems}")
  else()
    message(STATUS "${name}: ${found} problems, as expected")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n  " failures)
  message(FATAL_ERROR "openssl_folder_problems:\n  ${failures}")
endif()
