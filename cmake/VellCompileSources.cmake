# vell_compile_sources(TARGET SOURCE... [OUTPUT_DIRECTORY DIR] [OUTPUTS VAR])
#
# Compiles each text source into a binary file named like `vell compile`
# names it (the source's file name with "b" appended), and adds TARGET,
# built by default, which depends on all of them. Each output has a rule of
# its own that depends on its source and on the `vell` program, so a build
# converts only the sources that changed.
#
# The outputs go under DIR (default: the current binary directory) in the
# folders their sources have under the current source directory, so equal
# file names in different folders never collide: levels/forest.txt gives
# DIR/levels/forest.txtb. A source outside the source directory (a generated
# one, say) is placed by its path under the current binary directory, or by
# its file name alone when it is outside that too. OUTPUTS VAR sets VAR in
# the caller's scope to the full paths of the outputs, in the order of the
# sources, for install(FILES ${VAR} ...) or further rules.
#
# `vell` is the target Vell::tool: the imported program of an installed
# package (find_package(Vell CONFIG)) or the program built in the same tree.
include_guard(GLOBAL)

function(vell_compile_sources target)
  if(NOT TARGET Vell::tool)
    message(FATAL_ERROR "vell_compile_sources: the target Vell::tool is not defined; "
                        "use find_package(Vell CONFIG REQUIRED) first")
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_DIRECTORY;OUTPUTS" "")
  if(NOT arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vell_compile_sources(${target}): no source given")
  endif()
  set(output_directory "${CMAKE_CURRENT_BINARY_DIR}")
  if(DEFINED arg_OUTPUT_DIRECTORY)
    get_filename_component(output_directory "${arg_OUTPUT_DIRECTORY}" ABSOLUTE
                           BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  endif()

  # A rule that depends on a target built in this tree waits for it and
  # reruns when it is rebuilt; an imported program is depended on as a file.
  get_target_property(built_here Vell::tool ALIASED_TARGET)
  if(built_here)
    set(tool_dependency ${built_here})
  else()
    set(tool_dependency "$<TARGET_FILE:Vell::tool>")
  endif()

  set(outputs "")
  foreach(source IN LISTS arg_UNPARSED_ARGUMENTS)
    get_filename_component(input "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    cmake_path(IS_PREFIX CMAKE_CURRENT_SOURCE_DIR "${input}" NORMALIZE in_sources)
    cmake_path(IS_PREFIX CMAKE_CURRENT_BINARY_DIR "${input}" NORMALIZE in_build)
    if(in_sources)
      file(RELATIVE_PATH relative "${CMAKE_CURRENT_SOURCE_DIR}" "${input}")
    elseif(in_build)
      file(RELATIVE_PATH relative "${CMAKE_CURRENT_BINARY_DIR}" "${input}")
    else()
      get_filename_component(relative "${input}" NAME)
    endif()
    set(output "${output_directory}/${relative}b")
    if(output IN_LIST outputs)
      message(FATAL_ERROR "vell_compile_sources(${target}): two sources give ${output}")
    endif()
    get_filename_component(output_folder "${output}" DIRECTORY)
    add_custom_command(
      OUTPUT "${output}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${output_folder}"
      COMMAND "$<TARGET_FILE:Vell::tool>" compile -o "${output}" "${input}"
      DEPENDS "${input}" ${tool_dependency}
      COMMENT "Compiling ${source} to ${relative}b"
      VERBATIM)
    list(APPEND outputs "${output}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
  if(DEFINED arg_OUTPUTS)
    set(${arg_OUTPUTS} "${outputs}" PARENT_SCOPE)
  endif()
endfunction()
