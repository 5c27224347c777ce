# SPDX-License-Identifier: MIT
# The module holds SIMD128 instructions exactly when it was built with them
# (MIT): with PWD_SIMD128=OFF none at all, for an engine without SIMD128.
execute_process(COMMAND ${OBJDUMP} -d ${MODUL} OUTPUT_VARIABLE text
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d ${MODUL}: ${status}")
endif()
string(REGEX MATCHALL "[ \t](v128|[if](8x16|16x8|32x4|64x2))\\.[a-z0-9_]+"
       befehle "${text}")
list(LENGTH befehle anzahl)
if(MIT AND anzahl EQUAL 0)
  message(FATAL_ERROR "${MODUL}: keine SIMD128-Befehle, obwohl mit SIMD128 gebaut")
elseif(NOT MIT AND NOT anzahl EQUAL 0)
  list(GET befehle 0 erster)
  message(FATAL_ERROR
          "${MODUL}: ${anzahl} SIMD128-Befehle ohne SIMD128, der erste:${erster}")
endif()
message(STATUS "${MODUL}: ${anzahl} SIMD128-Befehle")
