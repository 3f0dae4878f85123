# Cross-compiling for 64-bit Windows with the mingw-w64 toolchain (the posix thread model, whose
# C++ runtime has std::thread and friends). Everything the program needs is linked in, so the .exe
# runs alone, with no runtime DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WEBTRAWL_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${WEBTRAWL_MINGW_PREFIX}-g++-posix ${WEBTRAWL_MINGW_PREFIX}-g++
             REQUIRED)
# GoogleTest's own project, built for the Windows tests, asks for C too.
find_program(CMAKE_C_COMPILER NAMES ${WEBTRAWL_MINGW_PREFIX}-gcc-posix ${WEBTRAWL_MINGW_PREFIX}-gcc
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${WEBTRAWL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${WEBTRAWL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
