# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows with MinGW-w64 (POSIX threads flavour). The
# runtime is linked statically, into the executables and into pwd.dll alike,
# so they run without MinGW's DLLs, and Wine runs them for the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(pwd_triple x86_64-w64-mingw32)
set(pwd_suffix -posix)
include(${CMAKE_CURRENT_LIST_DIR}/kreuzbau.cmake)
set(CMAKE_RC_COMPILER ${pwd_triple}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
find_program(PWD_WINE NAMES wine64 wine)
if(PWD_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PWD_WINE})
endif()
