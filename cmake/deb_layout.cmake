# Run by CPack on the staged files of each package before it is built. The
# .deb installs under /usr, where Debian's zsh looks for completions in
# share/zsh/vendor-completions (share/zsh/site-functions is on its path only
# under /usr/local) and where manual pages are kept compressed.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(EXISTS "${usr}/share/zsh/site-functions")
  file(MAKE_DIRECTORY "${usr}/share/zsh/vendor-completions")
  file(GLOB zsh_files "${usr}/share/zsh/site-functions/*")
  foreach(file IN LISTS zsh_files)
    get_filename_component(name "${file}" NAME)
    file(RENAME "${file}" "${usr}/share/zsh/vendor-completions/${name}")
  endforeach()
  file(REMOVE_RECURSE "${usr}/share/zsh/site-functions")
endif()
file(GLOB pages "${usr}/share/man/man*/*.[1-9]")
foreach(page IN LISTS pages)
  # -n: no name or time in the header, so that the same page packs the same.
  execute_process(COMMAND gzip -9n "${page}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${page} failed")
  endif()
endforeach()
