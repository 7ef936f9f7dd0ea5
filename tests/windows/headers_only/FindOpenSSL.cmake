# OpenSSL's headers without its libraries (see ../compile_only.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/host_headers.cmake)
corvane_host_headers(OpenSSL::Crypto openssl/*.h)
add_library(OpenSSL::SSL INTERFACE IMPORTED)
target_link_libraries(OpenSSL::SSL INTERFACE OpenSSL::Crypto)
set(OpenSSL_FOUND TRUE)
set(OPENSSL_FOUND TRUE)
