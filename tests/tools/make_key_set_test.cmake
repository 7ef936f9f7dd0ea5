# Checks make_key_set end to end: cmake -DTOOL=<make_key_set> -DWORK=<scratch folder> -P <this file>

function(run expected_rc)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL expected_rc)
    message(FATAL_ERROR "make_key_set ${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}${err}")
  endif()
  set(last_error "${err}" PARENT_SCOPE)
endfunction()

set(names certificate-stream.key container-table.key iv-salt.key pepper.key scrambler-a.seed scrambler-b.seed
          certificate.bin)
# The certificate: magic, name "Corvane key certificate" with its NUL, time, 256-byte
# master block, 1000 keys of 24 bytes, end tag and magic.
set(sizes 48 160000 24 96 72 48 24320)

# Reads every file of a set into <prefix>_<name>, checking the exact file list and sizes.
function(read_set folder prefix)
  file(GLOB present RELATIVE ${folder} ${folder}/*)
  list(SORT present)
  set(expected ${names})
  list(SORT expected)
  if(NOT present STREQUAL expected)
    message(FATAL_ERROR "${folder} holds [${present}], expected [${expected}]")
  endif()
  foreach(name size IN ZIP_LISTS names sizes)
    file(SIZE ${folder}/${name} actual)
    if(NOT actual EQUAL size)
      message(FATAL_ERROR "${name}: ${actual} bytes, expected ${size}")
    endif()
    file(READ ${folder}/${name} hex HEX)
    set(${prefix}_${name} "${hex}" PARENT_SCOPE)
  endforeach()
endfunction()

function(expect_all_differ prefix_a prefix_b)
  foreach(name IN LISTS names)
    if("${${prefix_a}_${name}}" STREQUAL "${${prefix_b}_${name}}")
      message(FATAL_ERROR "${name} is the same in ${prefix_a} and ${prefix_b}")
    endif()
  endforeach()
endfunction()

# The certificate file opens with "QVRCERT" raised by the set's certificate stream key.
function(expect_certificate_of_set prefix)
  set(magic 81 86 82 67 69 82 84)
  foreach(i RANGE 0 6)
    math(EXPR at "${i} * 2")
    string(SUBSTRING "${${prefix}_certificate.bin}" ${at} 2 stored)
    string(SUBSTRING "${${prefix}_certificate-stream.key}" ${at} 2 key)
    list(GET magic ${i} plain)
    math(EXPR plain_byte "(0x${stored} - 0x${key} + 256) % 256")
    if(NOT plain_byte EQUAL plain)
      message(FATAL_ERROR "${prefix}: certificate.bin byte ${i} is not the magic under the set's stream key")
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE ${WORK})

# A new set in a folder that does not exist yet.
set(first ${WORK}/nested/first)
run(0 ${first})
read_set(${first} one)
expect_certificate_of_set(one)

# Without --force an existing set stays as it was.
run(1 ${first})
if(NOT last_error MATCHES "certificate-stream.key exists" OR NOT last_error MATCHES "--force")
  message(FATAL_ERROR "unclear refusal: ${last_error}")
endif()
read_set(${first} unchanged)
foreach(name IN LISTS names)
  if(NOT one_${name} STREQUAL unchanged_${name})
    message(FATAL_ERROR "${name} changed without --force")
  endif()
endforeach()

# With --force every file is replaced by fresh bytes.
run(0 --force ${first})
read_set(${first} replaced)
expect_all_differ(one replaced)
expect_certificate_of_set(replaced)

# Two sets never share a key; a set missing one file is still not overwritten.
set(second ${WORK}/second)
run(0 ${second})
read_set(${second} two)
expect_all_differ(one two)
file(REMOVE ${second}/pepper.key)
run(1 ${second})
if(EXISTS ${second}/pepper.key)
  message(FATAL_ERROR "a refused run wrote pepper.key")
endif()

# Bad command lines.
run(2)
run(2 --bogus ${WORK}/third)
run(2 ${WORK}/a ${WORK}/b)
file(REMOVE_RECURSE ${WORK})
