# SPDX-License-Identifier: MIT
# A program that needs no C++ runtime library when it runs: nothing in it
# throws, so it is built without exceptions, and with no thread-safe static
# guard in its code it then calls nothing of libstdc++ or of libgcc_s. The
# linker drops a library the program does not use, so the dynamic loader has
# only the C library to map and bind when the program starts.
function(pwd_eigenstaendig ziel)
  if(MSVC)
    return()
  endif()
  target_compile_options(${ziel} PRIVATE -fno-exceptions)
  if(NOT WIN32 AND NOT APPLE)
    target_link_options(${ziel} PRIVATE LINKER:--as-needed)
  endif()
endfunction()
