# Round trip of one text source through the three programs, as a user runs
# them:
#   Vellcompile_SE NAME.txt            -> NAME.txtb
#   Velldecompile_SE NAME.txtb         -> NAME.txt (the copy is removed first)
#   Vellcompiler -c NAME.txt two.bin   -> two.bin
#   Vellcompiler two.bin two.txt       -> two.txt
# Both text sources must equal SOURCE byte for byte and both binary files must
# be equal, so SOURCE has to be in the form the programs write. With
# COMPARE_DIR set, every output file must also equal the file of the same name
# there (the outputs of another build of the programs).
#
#   cmake -DPROGRAM_DIR=<dir> -DSOURCE=<file.txt> -DWORK_DIR=<dir>
#         [-DSUFFIX=.exe] [-DEMULATOR=<command>] [-DCOMPARE_DIR=<dir>]
#         -P round_trip_check.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required PROGRAM_DIR SOURCE WORK_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "round trip: ${required} is not set")
  endif()
endforeach()
# Relative paths are taken from the directory the script is run in.
foreach(path PROGRAM_DIR SOURCE WORK_DIR COMPARE_DIR)
  if(DEFINED ${path})
    get_filename_component(${path} "${${path}}" ABSOLUTE)
  endif()
endforeach()
if(NOT DEFINED SUFFIX)
  set(SUFFIX "")
endif()
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
cmake_path(GET SOURCE FILENAME name)
file(COPY_FILE "${SOURCE}" "${WORK_DIR}/${name}")
set(no_input "${WORK_DIR}.stdin")
file(WRITE "${no_input}" "")

# Runs one program in WORK_DIR with an empty standard input and checks that
# the run reports success on its last line.
function(run_program program expected)
  execute_process(
    COMMAND ${emulator} "${PROGRAM_DIR}/${program}${SUFFIX}" ${ARGN}
    WORKING_DIRECTORY "${WORK_DIR}"
    INPUT_FILE "${no_input}"
    OUTPUT_VARIABLE console
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 120)
  string(REPLACE "\r\n" "\n" console "${console}")
  if(NOT status EQUAL 0 OR NOT console MATCHES "\nFile [^\n]+ ${expected} [^\n]+\n$")
    message(FATAL_ERROR "round trip: ${program} ${ARGN} ended with status ${status}\n"
                        "console:\n${console}\nerrors:\n${errors}")
  endif()
endfunction()

function(expect_same_bytes first second)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${first}" "${second}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    file(SHA256 "${first}" hash1)
    file(SHA256 "${second}" hash2)
    message(FATAL_ERROR "round trip: ${first} and ${second} differ\n  ${hash1}\n  ${hash2}")
  endif()
endfunction()

run_program(Vellcompile_SE "successfully compiled into" "${name}")
file(REMOVE "${WORK_DIR}/${name}")
run_program(Velldecompile_SE "successfully decompiled into" "${name}b")
run_program(Vellcompiler "successfully compiled into" -c "${name}" two.bin)
run_program(Vellcompiler "successfully decompiled into" two.bin two.txt)

expect_same_bytes("${SOURCE}" "${WORK_DIR}/${name}")
expect_same_bytes("${SOURCE}" "${WORK_DIR}/two.txt")
expect_same_bytes("${WORK_DIR}/${name}b" "${WORK_DIR}/two.bin")
if(DEFINED COMPARE_DIR)
  foreach(output "${name}" "${name}b" two.bin two.txt)
    expect_same_bytes("${COMPARE_DIR}/${output}" "${WORK_DIR}/${output}")
  endforeach()
endif()
message(STATUS "round trip of ${name}: outputs match")
