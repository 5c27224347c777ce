# SPDX-License-Identifier: MIT
# pwd.hpp needs C++20 and says so: compiled under an older standard, as C,
# or with MSVC's _MSVC_LANG below C++20 (MSVC keeps __cplusplus at 199711L),
# it stops with its own message; under C++20 it compiles clean.
# Called by CTest with CXX (a GNU-style compiler driver), HEADER (pwd.hpp)
# and INCLUDE (the folder of pwd_export.h).
set(meldung "pwd.hpp braucht C\\+\\+20")
get_filename_component(ordner ${HEADER} DIRECTORY)
set(fehler 0)
# Each case: whether it must compile, then the compiler's switches.
foreach(
  fall IN
  ITEMS "nein;-x;c++;-std=c++17"
        "nein;-x;c++;-std=c++14"
        "nein;-x;c;-std=c99"
        "nein;-x;c++;-std=c++20;-D_MSVC_LANG=201703L"
        "ja;-x;c++;-std=c++20"
        "ja;-x;c++;-std=c++20;-D_MSVC_LANG=202002L")
  list(POP_FRONT fall soll)
  execute_process(
    COMMAND ${CXX} ${fall} -fsyntax-only -Wall -Wextra -Wundef -Werror
            -I${ordner} -I${INCLUDE} ${HEADER}
    RESULT_VARIABLE ergebnis
    ERROR_VARIABLE ausgabe)
  list(JOIN fall " " schalter)
  if(soll STREQUAL "ja")
    if(NOT ergebnis EQUAL 0)
      message(SEND_ERROR "${schalter}: uebersetzt nicht\n${ausgabe}")
      set(fehler 1)
    else()
      message(STATUS "${schalter}: uebersetzt")
    endif()
  elseif(ergebnis EQUAL 0 OR NOT ausgabe MATCHES "#error[^\n]*${meldung}")
    message(SEND_ERROR "${schalter}: ohne die Meldung (${ergebnis})\n${ausgabe}")
    set(fehler 1)
  else()
    message(STATUS "${schalter}: abgewiesen mit der Meldung")
  endif()
endforeach()
if(fehler)
  message(FATAL_ERROR "pwd.hpp prueft die Sprachstufe nicht richtig")
endif()
