# SPDX-License-Identifier: MIT
# The warning set of every target the project compiles itself.
function(pwd_warnungen ziel)
  if(MSVC)
    target_compile_options(${ziel} PRIVATE /W4 /permissive-)
    if(PWD_WERROR)
      target_compile_options(${ziel} PRIVATE /WX)
    endif()
    return()
  endif()
  target_compile_options(
    ${ziel}
    PRIVATE -Wall
            -Wextra
            -Wpedantic
            -Wconversion
            -Wsign-conversion
            -Wshadow
            -Wold-style-cast
            -Wcast-qual
            -Wcast-align
            -Wformat=2
            -Wnull-dereference
            -Wimplicit-fallthrough
            -Wnon-virtual-dtor
            -Wundef)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${ziel} PRIVATE -Wuseless-cast -Wlogical-op
                                           -Wduplicated-cond -Wduplicated-branches)
  endif()
  if(PWD_WERROR)
    target_compile_options(${ziel} PRIVATE -Werror)
  endif()
endfunction()
