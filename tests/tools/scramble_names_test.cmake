# Checks scramble_names end to end:
# cmake -DTOOL=<scramble_names> -DSEED_A=<file> -DSEED_B=<file> -DWORK=<scratch folder> -P <this file>

function(run expected_rc list_file)
  execute_process(COMMAND ${TOOL} ${SEED_A} ${SEED_B} ${list_file} ${WORK}/out names ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL expected_rc)
    message(FATAL_ERROR "scramble_names ${list_file}: exit ${rc}, expected ${expected_rc}\n${out}${err}")
  endif()
  set(last_error "${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/out)

# Comments, blank lines, tabs, indentation and CRLF line ends.
file(WRITE ${WORK}/good.list "# a comment\n\nFIRST_NAME\tcom/qovra/Example\r\n  SECOND_NAME  (J)V  \n#THIRD x\n")
run(0 ${WORK}/good.list)
file(READ ${WORK}/out/names.h header)
file(READ ${WORK}/out/names.cpp source)
foreach(id FIRST_NAME SECOND_NAME)
  if(NOT header MATCHES "extern StoredName ${id};")
    message(FATAL_ERROR "names.h does not declare ${id}:\n${header}")
  endif()
endforeach()
if(header MATCHES "THIRD")
  message(FATAL_ERROR "a comment line was taken as a name")
endif()
# Sizes are the texts' lengths plus one: trailing blanks and the CR are not part of a text.
if(NOT source MATCHES "FIRST_NAME, 18}" OR NOT source MATCHES "SECOND_NAME, 5}")
  message(FATAL_ERROR "unexpected sizes:\n${source}")
endif()
if(source MATCHES "qovra" OR source MATCHES "\\(J\\)V")
  message(FATAL_ERROR "names.cpp holds a plain name:\n${source}")
endif()

# Bad lists fail with the line and the reason, and write nothing.
set(cases
    "BAD-NAME text" "1:.*BAD-NAME.*not a C\\+\\+ identifier"
    "9LIVES text" "not a C\\+\\+ identifier"
    "# x\nNO_TEXT   \n" "2:.*NO_TEXT has no text"
    "TWICE a\nTWICE b\n" "2:.*TWICE is listed twice")
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} content)
  list(GET cases ${j} expected)
  file(REMOVE ${WORK}/out/names.h ${WORK}/out/names.cpp)
  file(WRITE ${WORK}/bad.list "${content}")
  run(1 ${WORK}/bad.list)
  if(NOT last_error MATCHES "${expected}")
    message(FATAL_ERROR "list [${content}]: expected /${expected}/, got: ${last_error}")
  endif()
  if(EXISTS ${WORK}/out/names.h OR EXISTS ${WORK}/out/names.cpp)
    message(FATAL_ERROR "list [${content}]: output written despite the failure")
  endif()
endforeach()

run(1 ${WORK}/missing.list)
if(NOT last_error MATCHES "cannot open .*missing.list")
  message(FATAL_ERROR "unclear failure for a missing list: ${last_error}")
endif()

# A seed of the wrong size is refused.
set(SEED_A ${SEED_B})
run(1 ${WORK}/good.list)
if(NOT last_error MATCHES "48 bytes, a seed has 72")
  message(FATAL_ERROR "unclear failure for a short seed: ${last_error}")
endif()

run(2 ${WORK}/good.list extra-argument)
file(REMOVE_RECURSE ${WORK})
