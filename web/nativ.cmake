# SPDX-License-Identifier: MIT
# Builds the targets ZIELE of the CMake project in QUELLE for this machine
# (Release) into BAU: the native programs that the page's bytes are compared
# with, and the native side of the benchmark.
foreach(schritt "-S;${QUELLE};-B;${BAU};-G;Ninja;-DCMAKE_BUILD_TYPE=Release"
                "--build;${BAU};--target;${ZIELE}")
  execute_process(COMMAND ${CMAKE_COMMAND} ${schritt} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nativer Bau gescheitert: ${schritt}")
  endif()
endforeach()
