# The key set that the build embeds: a folder of raw key files (make one with the
# make_key_set tool). The files are checked and turned into byte arrays at
# configure time; the library corvane_keys holds them behind crypto/key_material.h.

set(CORVANE_DEV_KEY_SET ${PROJECT_SOURCE_DIR}/resources/keys/dev)
set(CORVANE_KEY_SET ${CORVANE_DEV_KEY_SET} CACHE PATH "Folder of the key set embedded into the program")

# File name and size in bytes of every file of a set.
set(CORVANE_KEY_FILES
    certificate-stream.key 48
    container-table.key 160000
    iv-salt.key 24
    pepper.key 96
    scrambler-a.seed 72
    scrambler-b.seed 48)

get_filename_component(_key_set "${CORVANE_KEY_SET}" ABSOLUTE BASE_DIR "${CMAKE_BINARY_DIR}")
get_filename_component(_key_set_real "${_key_set}" REALPATH)
get_filename_component(_dev_set_real "${CORVANE_DEV_KEY_SET}" REALPATH)
if(NOT IS_DIRECTORY "${_key_set}")
  message(FATAL_ERROR "CORVANE_KEY_SET: ${_key_set} is not a folder of key files")
endif()

set(_release_types Release RelWithDebInfo MinSizeRel)
set(_release_build FALSE)
if(CMAKE_BUILD_TYPE IN_LIST _release_types)
  set(_release_build TRUE)
endif()
foreach(_type IN LISTS CMAKE_CONFIGURATION_TYPES)
  if(_type IN_LIST _release_types)
    set(_release_build TRUE)
  endif()
endforeach()
if(_release_build AND _key_set_real STREQUAL _dev_set_real)
  message(WARNING "This release build embeds the development key set (${_key_set}), whose keys are "
                  "public. Give a private set with -DCORVANE_KEY_SET=<folder> (the make_key_set tool "
                  "writes one).")
endif()

# Every file present with its exact size, read into a C array initialiser
# KEY_BYTES_<name with '-' and '.' as '_'> for the template.
# CMake's regular expressions have no counted repetition: spell out 16 bytes a line.
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 _sixteen_bytes)
set(_problems "")
set(CORVANE_KEY_FILE_PATHS "")
list(LENGTH CORVANE_KEY_FILES _count)
math(EXPR _last "${_count} - 1")
foreach(_i RANGE 0 ${_last} 2)
  math(EXPR _j "${_i} + 1")
  list(GET CORVANE_KEY_FILES ${_i} _name)
  list(GET CORVANE_KEY_FILES ${_j} _size)
  set(_file "${_key_set}/${_name}")
  list(APPEND CORVANE_KEY_FILE_PATHS "${_file}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_file}")
  if(NOT EXISTS "${_file}")
    string(APPEND _problems "\n  ${_name}: missing")
    continue()
  endif()
  file(SIZE "${_file}" _actual)
  if(NOT _actual EQUAL _size)
    string(APPEND _problems "\n  ${_name}: ${_actual} bytes, must be ${_size}")
    continue()
  endif()
  file(READ "${_file}" _hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _hex "${_hex}")
  string(REGEX REPLACE "(${_sixteen_bytes})" "\\1\n" _hex "${_hex}")
  string(MAKE_C_IDENTIFIER "${_name}" _id)
  set(KEY_BYTES_${_id} "${_hex}")
endforeach()
# The key certificate file: its size depends on the certificate's name. Whether it
# reads is checked when the program starts.
set(_file "${_key_set}/certificate.bin")
list(APPEND CORVANE_KEY_FILE_PATHS "${_file}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_file}")
if(NOT EXISTS "${_file}")
  string(APPEND _problems "\n  certificate.bin: missing (make_key_set writes it)")
else()
  file(SIZE "${_file}" _actual)
  if(_actual LESS 15 OR _actual GREATER 16777216)
    string(APPEND _problems "\n  certificate.bin: ${_actual} bytes, not a key certificate file")
  else()
    file(READ "${_file}" _hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _hex "${_hex}")
    string(REGEX REPLACE "(${_sixteen_bytes})" "\\1\n" _hex "${_hex}")
    set(KEY_BYTES_certificate_bin "${_hex}")
  endif()
endif()

if(_problems)
  message(FATAL_ERROR "CORVANE_KEY_SET ${_key_set} is not a complete key set:${_problems}")
endif()

get_filename_component(CORVANE_KEY_SET_NAME "${_key_set}" NAME)
# Rewritten only when the content changes, so an unchanged set rebuilds nothing.
configure_file(${CMAKE_CURRENT_LIST_DIR}/key_material_data.cpp.in
               ${CMAKE_BINARY_DIR}/generated/key_material_data.cpp @ONLY)

add_library(corvane_keys STATIC ${CMAKE_BINARY_DIR}/generated/key_material_data.cpp)
target_include_directories(corvane_keys PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(corvane_keys PRIVATE ${CORVANE_WARNINGS})

# The seed files, for the generator of stored names.
set(CORVANE_SCRAMBLER_SEED_A "${_key_set}/scrambler-a.seed")
set(CORVANE_SCRAMBLER_SEED_B "${_key_set}/scrambler-b.seed")
set(CORVANE_KEY_SET_DIR "${_key_set}")

unset(KEY_BYTES_certificate_stream_key)
unset(KEY_BYTES_container_table_key)
unset(KEY_BYTES_iv_salt_key)
unset(KEY_BYTES_pepper_key)
unset(KEY_BYTES_scrambler_a_seed)
unset(KEY_BYTES_scrambler_b_seed)
unset(KEY_BYTES_certificate_bin)
