# Compiles temporaries.cpp as C++17 against the public headers: as written it
# must compile, and with each mistake it must fail because the call it makes
# is deleted, not for any other reason.
#   cmake -DCOMPILER=c++ -DINCLUDE_DIR=include -DGENERATED_INCLUDE_DIR=build/generated/include -DSOURCE=temporaries.cpp -P check.cmake
function(compile_snippet mistake result_var output_var)
  execute_process(
    COMMAND ${COMPILER} -std=c++17 -fsyntax-only -Wall -Wextra -I${INCLUDE_DIR} -I${GENERATED_INCLUDE_DIR}
            -DVELL_MISTAKE=${mistake} ${SOURCE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

compile_snippet(0 result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the right program does not compile:\n${output}")
endif()

# Each mistake, and the call the compiler must name as deleted.
foreach(case "1;open" "2;root" "3;operator->" "4;root")
  list(GET case 0 mistake)
  list(GET case 1 call)
  compile_snippet(${mistake} result output)
  if(result EQUAL 0)
    message(FATAL_ERROR "mistake ${mistake} compiles: ${call} takes a temporary")
  endif()
  # GCC names the deleted function; clang says which deleted operator it chose.
  string(REGEX REPLACE "^operator" "operator '" clang_operator "${call}'")
  if(NOT output MATCHES "deleted (member )?function[^\n]*${call}" AND
     NOT output MATCHES "deleted ${clang_operator}")
    message(FATAL_ERROR "mistake ${mistake} fails, but not for the deleted ${call}:\n${output}")
  endif()
  # The one error is the deleted call.
  string(REGEX MATCHALL "error:" errors "${output}")
  list(LENGTH errors count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "mistake ${mistake} gives ${count} errors, not only the deleted ${call}:\n${output}")
  endif()
endforeach()
message(STATUS "temporaries are refused for the right reason")
