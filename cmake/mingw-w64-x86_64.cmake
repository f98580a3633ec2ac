# Cross build of the Windows programs (x86-64) with MinGW-w64 from Linux.
# The programs are linked with a static runtime so that each .exe runs on its
# own, without MinGW's DLLs next to it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELL_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Target triple of the MinGW-w64 tools")
# The win32-threads variant is asked for by name so that the build does not
# depend on which variant the system's alternatives point at. The programs
# start no threads, so they need nothing the posix variant adds, and the
# win32 variant links no winpthread library into them.
find_program(CMAKE_CXX_COMPILER NAMES ${VELL_MINGW_PREFIX}-g++-win32 ${VELL_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VELL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
