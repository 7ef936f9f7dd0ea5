# corvane_stored_names(<target> <list-file> <basename>)
#
# Scrambles the names of <list-file> (lines "IDENTIFIER text", see
# tools/scramble_names.cpp) under the embedded key set's scrambler seeds into
# ${CMAKE_BINARY_DIR}/generated/<basename>.h and .cpp, adds both to <target> and
# the generated folder to its include path. Code then reads a name with
#   #include "<basename>.h"
#   plainName(corvane::stored::IDENTIFIER)
# Call it in the folder that creates <target>.
function(corvane_stored_names target list_file basename)
  get_filename_component(list_file "${list_file}" ABSOLUTE)
  set(out_dir ${CMAKE_BINARY_DIR}/generated)
  set(header ${out_dir}/${basename}.h)
  set(source ${out_dir}/${basename}.cpp)
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND scramble_names ${CORVANE_SCRAMBLER_SEED_A} ${CORVANE_SCRAMBLER_SEED_B} ${list_file} ${out_dir}
            ${basename}
    DEPENDS scramble_names ${list_file} ${CORVANE_SCRAMBLER_SEED_A} ${CORVANE_SCRAMBLER_SEED_B}
    COMMENT "Scrambling the stored names of ${basename}"
    VERBATIM)
  target_sources(${target} PRIVATE ${header} ${source})
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
