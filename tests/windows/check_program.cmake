# Checks the 32-bit Windows program without running it, from its PE headers,
# import and export tables and resource directory as objdump lists them:
#   cmake -DOBJDUMP=<i686 objdump> -DPROGRAM=<Corvane.exe> -DSPLASH=<splash.bmp>
#         -DSOURCE_DIR=<source root> -P check_program.cmake
# - a PE32 image for i386 of the GUI subsystem (no console);
# - it imports from Windows's own DLLs alone: the compiler's run time, OpenSSL
#   and SQLite are linked in, and the VM comes from the application library,
#   which the program loads at run time;
# - it exports the shred native under its JNI name;
# - its resources hold the icon, the splash bitmap 1001 (the drawn bitmap
#   without its 14-byte file header) and the version block;
# - it holds no stored name in plain text;
# - its libcrypto's folders for configuration, engines and modules are absolute
#   with a drive letter (openssl_folders.cmake).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/openssl_folders.cmake)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
set(problems)

foreach(expected "file format pei-i386" "Magic[ \t]+010b[ \t]+\\(PE32\\)"
                 "Subsystem[ \t]+00000002[ \t]+\\(Windows GUI\\)")
  if(NOT listing MATCHES "${expected}")
    list(APPEND problems "no line matching /${expected}/")
  endif()
endforeach()

set(system_dlls advapi32.dll crypt32.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll ws2_32.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${listing}")
if(NOT imports)
  list(APPEND problems "no import table")
endif()
list(TRANSFORM imports REPLACE "^DLL Name: " "")
foreach(dll IN LISTS imports)
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST system_dlls)
    list(APPEND problems "imports from ${dll}, which is not a Windows DLL")
  endif()
endforeach()

string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)+" exports "${listing}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_0-9@]+" exports "${exports}")
list(TRANSFORM exports REPLACE "^\\[ *[0-9]+\\] " "")
if(NOT exports STREQUAL "Java_com_qovra_commons_crypt_SecureTransportManager_shred")
  list(APPEND problems "exports [${exports}], expected the shred native alone")
endif()

# The resource tree: a type entry is indented by 3, a name entry by 5, and
# each name's first language entry is followed by its leaf.
string(REGEX MATCH "The \\.rsrc Resource Directory section:\n.*" tree "${listing}")
string(REGEX MATCHALL "[^\n]+" tree_lines "${tree}")
set(resources)
set(type)
set(name)
foreach(line IN LISTS tree_lines)
  if(line MATCHES "^[0-9a-f]+   Entry: ID: 0x([0-9a-f]+)")
    math(EXPR type "0x${CMAKE_MATCH_1}")
  elseif(line MATCHES "^[0-9a-f]+     Entry: ID: 0x([0-9a-f]+)")
    math(EXPR name "0x${CMAKE_MATCH_1}")
    list(APPEND resources "${type}/${name}")
  elseif(line MATCHES "Leaf: Addr: 0x[0-9a-f]+, Size: 0x([0-9a-f]+)")
    math(EXPR size_${type}_${name} "0x${CMAKE_MATCH_1}")
  endif()
endforeach()
# Types: 2 bitmap, 3 icon image, 14 icon group, 16 version.
foreach(type_name "3;icon image" "14;icon" "16;version block")
  list(GET type_name 0 wanted)
  list(GET type_name 1 what)
  set(of_type ${resources})
  list(FILTER of_type INCLUDE REGEX "^${wanted}/")
  if(NOT of_type)
    list(APPEND problems "no ${what} (resource type ${wanted})")
  endif()
endforeach()
file(SIZE ${SPLASH} splash_size)
math(EXPR bitmap_size "${splash_size} - 14")
if(NOT "2/1001" IN_LIST resources)
  list(APPEND problems "no splash bitmap 1001")
elseif(NOT size_2_1001 EQUAL bitmap_size)
  list(APPEND problems "bitmap 1001 has ${size_2_1001} bytes, the splash bitmap ${bitmap_size}")
endif()

openssl_folder_problems(${PROGRAM} folder_problems)
list(APPEND problems ${folder_problems})

execute_process(COMMAND ${SOURCE_DIR}/tests/natives/check_no_plain_names.sh ${PROGRAM} ${SOURCE_DIR}
                OUTPUT_VARIABLE names_output ERROR_VARIABLE names_output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  list(APPEND problems "${names_output}")
endif()

if(problems)
  list(JOIN problems "\n  " problems)
  message(FATAL_ERROR "${PROGRAM}:\n  ${problems}")
endif()
file(SIZE ${PROGRAM} program_size)
message(STATUS "${PROGRAM} (${program_size} bytes): PE32 i386 GUI program importing [${imports}], "
               "exporting the shred native, with icon, splash bitmap 1001 and version block, "
               "its libcrypto's folders absolute with a drive letter")
message(STATUS "${names_output}")
