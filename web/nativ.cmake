# SPDX-License-Identifier: MIT
# Builds pwdtest and pwdkrypt for this machine (Release) into BAU, from the
# sources in QUELLE, for the tests that compare the page's bytes with theirs.
foreach(schritt
        "-S;${QUELLE};-B;${BAU};-G;Ninja;-DCMAKE_BUILD_TYPE=Release"
        "--build;${BAU};--target;pwdtest;pwdkrypt")
  execute_process(COMMAND ${CMAKE_COMMAND} ${schritt} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nativer Bau gescheitert: ${schritt}")
  endif()
endforeach()
