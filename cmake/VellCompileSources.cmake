# vell_compile_sources(TARGET SOURCE...)
#
# Compiles each text source into a binary file in the current binary
# directory, named like `vell compile` names it (the source's file name with
# "b" appended: data/a.txt -> ${CMAKE_CURRENT_BINARY_DIR}/a.txtb), and adds
# TARGET, built by default, which depends on all of them. Each output has a
# rule of its own that depends on its source and on the `vell` program, so a
# build converts only the sources that changed.
#
# `vell` is the target Vell::tool: the imported program of an installed
# package (find_package(Vell CONFIG)) or the program built in the same tree.
include_guard(GLOBAL)

function(vell_compile_sources target)
  if(NOT TARGET Vell::tool)
    message(FATAL_ERROR "vell_compile_sources: the target Vell::tool is not defined; "
                        "use find_package(Vell CONFIG REQUIRED) first")
  endif()
  if(ARGC LESS 2)
    message(FATAL_ERROR "vell_compile_sources(${target}): no source given")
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
  foreach(source IN LISTS ARGN)
    get_filename_component(input "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(name "${source}" NAME)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/${name}b")
    if(output IN_LIST outputs)
      message(FATAL_ERROR "vell_compile_sources(${target}): two sources named ${name}")
    endif()
    add_custom_command(
      OUTPUT "${output}"
      COMMAND "$<TARGET_FILE:Vell::tool>" compile -o "${output}" "${input}"
      DEPENDS "${input}" ${tool_dependency}
      COMMENT "Compiling ${source} to ${name}b"
      VERBATIM)
    list(APPEND outputs "${output}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
