# The packages that cannot take the project's version at build time carry it
# by hand: each must say the version project(Vell VERSION ...) declares.
#   cmake -DVERSION=1.2.3 -DPACKAGE_JSONS="a/package.json;b/package.json" -P version_check.cmake
foreach(manifest IN LISTS PACKAGE_JSONS)
  file(READ ${manifest} content)
  string(JSON version GET "${content}" version)
  if(NOT version STREQUAL VERSION)
    message(FATAL_ERROR "${manifest} says version ${version}; the project is ${VERSION}")
  endif()
endforeach()
message(STATUS "every package says ${VERSION}")
