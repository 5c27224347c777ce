# SPDX-License-Identifier: MIT
# The AVX2 transform stores large outputs past the caches, and such stores
# are weakly ordered: before the call returns, a fence (sfence) must make
# them visible to every other thread in their order. Each built object of it
# must hold both the streamed stores and the fence.
# Called by CTest with OBJDUMP and OBJEKTE (the objects of the library and
# of its Release copy, ;-separated).
set(gefunden FALSE)
foreach(objekt IN LISTS OBJEKTE)
  if(NOT objekt MATCHES "umsetzen_avx2")
    continue()
  endif()
  execute_process(COMMAND ${OBJDUMP} -d -C ${objekt}
                  OUTPUT_VARIABLE code RESULT_VARIABLE ergebnis)
  if(NOT ergebnis EQUAL 0)
    message(FATAL_ERROR "objdump gescheitert: ${objekt}")
  endif()
  string(REGEX MATCHALL "\tvmovnt[a-z]*[ \t]" strom "${code}")
  list(LENGTH strom anzahl_strom)
  if(anzahl_strom EQUAL 0)
    message(FATAL_ERROR "keine Speicherbefehle am Cache vorbei in ${objekt}")
  endif()
  # The functions that hold a fence, by the label before it.
  string(REGEX MATCHALL "\n[0-9a-f]+ <[^\n]*>:\n|\tsfence[ \t\n]" stellen
               "${code}")
  set(funktion "")
  set(gezaeunt "")
  foreach(stelle IN LISTS stellen)
    if(stelle MATCHES "<([^\n]*)>:")
      set(funktion "${CMAKE_MATCH_1}")
    else()
      list(APPEND gezaeunt "${funktion}")
    endif()
  endforeach()
  if(NOT gezaeunt)
    message(FATAL_ERROR "${anzahl_strom} Speicherbefehle am Cache vorbei, "
                        "aber kein sfence in ${objekt}")
  endif()
  list(REMOVE_DUPLICATES gezaeunt)
  list(JOIN gezaeunt "\n  " liste)
  message(STATUS "${objekt}: ${anzahl_strom} Speicherbefehle am Cache vorbei, "
                 "sfence in\n  ${liste}")
  set(gefunden TRUE)
endforeach()
if(NOT gefunden)
  message(FATAL_ERROR "kein Objekt des AVX2-Wegs unter: ${OBJEKTE}")
endif()
