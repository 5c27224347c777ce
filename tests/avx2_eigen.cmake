# SPDX-License-Identifier: MIT
# The AVX2 transform's object must define no code that the linker could
# take for the whole program in place of another object's copy: no weak
# function, as an inline function or template of a header leaves there.
# Were one taken, code compiled for AVX2 would run on processors without it.
# Weak objects (the type information that a sanitizer adds) are data.
# Called by CTest with NM and OBJEKTE (the library's objects, ;-separated).
foreach(objekt IN LISTS OBJEKTE)
  if(NOT objekt MATCHES "umsetzen_avx2")
    continue()
  endif()
  execute_process(COMMAND ${NM} --defined-only -C ${objekt}
                  OUTPUT_VARIABLE symbole RESULT_VARIABLE ergebnis)
  if(NOT ergebnis EQUAL 0)
    message(FATAL_ERROR "nm gescheitert: ${objekt}")
  endif()
  string(REGEX MATCHALL "[^\n]* W [^\n]*" schwach "${symbole}")
  if(schwach)
    list(JOIN schwach "\n" liste)
    message(FATAL_ERROR "schwache Symbole in ${objekt}:\n${liste}")
  endif()
  message(STATUS "${objekt}: keine schwachen Symbole")
  return()
endforeach()
message(FATAL_ERROR "kein Objekt des AVX2-Wegs unter: ${OBJEKTE}")
