# SPDX-License-Identifier: MIT
# Installs the built project under a prefix of its own, then builds a caller
# against the installed copy alone and runs it. ART picks the caller:
#   cmake      the project in tests/verbraucher, through find_package
#   c99        tests/verbraucher/c99.c, compiled and linked by hand with CC
#   pkgconfig  the same program, with the flags that pkg-config gives
#   python     tests/verbraucher/python_ctypes.py on the shared library
#   wine       c99.c built with the cross C compiler CC against pwd.dll,
#              run under EMULATOR
# Called by CTest with QUELLE, BAU, ARBEIT, GETEILT and what the kind needs:
# CXX, GENERATOR and FLAGS (cmake), CC (c99, pkgconfig, wine), PYTHON
# (python), EMULATOR (wine).
file(REMOVE_RECURSE ${ARBEIT})
set(praefix ${ARBEIT}/praefix)
set(programm ${ARBEIT}/c99${CMAKE_EXECUTABLE_SUFFIX})
set(c_schalter -std=c99 -pedantic -Wall -Werror)

function(ausfuehren)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE ergebnis)
  if(NOT ergebnis EQUAL 0)
    message(FATAL_ERROR "gescheitert (${ergebnis}): ${ARGN}")
  endif()
endfunction()

ausfuehren(${CMAKE_COMMAND} --install ${BAU} --prefix ${praefix})
# The library lies in lib/ or, on a multiarch system, below it.
file(GLOB_RECURSE pc_datei ${praefix}/*/pwd.pc)
if(NOT pc_datei)
  message(FATAL_ERROR "nicht installiert: pwd.pc")
endif()
get_filename_component(libdir ${pc_datei} DIRECTORY)
get_filename_component(libdir ${libdir} DIRECTORY)
if(ART STREQUAL "wine")
  set(programme bin/pwdtest.exe bin/pwd.dll)
else()
  set(programme bin/pwdtest)
endif()
foreach(datei include/pwd.hpp include/pwd_c.h include/pwd_export.h
              share/doc/pwd/LICENSE ${programme})
  if(NOT EXISTS ${praefix}/${datei})
    message(FATAL_ERROR "nicht installiert: ${datei}")
  endif()
endforeach()

if(ART STREQUAL "cmake")
  if(GETEILT)
    set(erwartet SHARED_LIBRARY)
  else()
    set(erwartet STATIC_LIBRARY)
  endif()
  ausfuehren(
    ${CMAKE_COMMAND} -S ${QUELLE}/tests/verbraucher -B ${ARBEIT}/bau -G
    ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${FLAGS}"
    -DCMAKE_PREFIX_PATH=${praefix} -DART=${erwartet})
  ausfuehren(${CMAKE_COMMAND} --build ${ARBEIT}/bau)
  ausfuehren(${ARBEIT}/bau/verbraucher)
elseif(ART STREQUAL "c99")
  # Linked by hand, with nothing beside it: the library, static or shared,
  # needs no C++ runtime, as pwd.pc says.
  if(GETEILT)
    set(binden -L${libdir} -lpwd -Wl,-rpath,${libdir})
  else()
    set(binden ${libdir}/libpwd.a)
  endif()
  ausfuehren(${CC} ${c_schalter} -I${praefix}/include
             ${QUELLE}/tests/verbraucher/c99.c ${binden} -o ${programm})
  ausfuehren(${programm})
elseif(ART STREQUAL "pkgconfig")
  set(ENV{PKG_CONFIG_LIBDIR} ${libdir}/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  execute_process(
    COMMAND pkg-config --cflags --libs pwd
    OUTPUT_VARIABLE schalter OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE ergebnis)
  if(NOT ergebnis EQUAL 0)
    message(FATAL_ERROR "pkg-config kennt pwd nicht")
  endif()
  message(STATUS "pkg-config --cflags --libs pwd: ${schalter}")
  # The library and nothing beside it, for a static link too.
  execute_process(
    COMMAND pkg-config --libs --static pwd
    OUTPUT_VARIABLE statisch OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT schalter MATCHES "^-I[^ ]+ -L[^ ]+ -lpwd$" OR NOT statisch MATCHES
                                                       "^-L[^ ]+ -lpwd$")
    message(FATAL_ERROR "pkg-config nennt mehr als die Bibliothek: "
                        "${schalter} / ${statisch}")
  endif()
  separate_arguments(schalter UNIX_COMMAND "${schalter}")
  ausfuehren(${CC} ${c_schalter} ${QUELLE}/tests/verbraucher/c99.c
             ${schalter} -o ${programm})
  set(ENV{LD_LIBRARY_PATH} ${libdir})
  ausfuehren(${programm})
elseif(ART STREQUAL "python")
  ausfuehren(${PYTHON} ${QUELLE}/tests/verbraucher/python_ctypes.py
             ${libdir}/libpwd.so.1 ${QUELLE}/tests/daten/vektoren.txt)
elseif(ART STREQUAL "wine")
  # Through the import library; the program finds pwd.dll beside it.
  set(programm ${praefix}/bin/c99.exe)
  ausfuehren(${CC} ${c_schalter} -I${praefix}/include
             ${QUELLE}/tests/verbraucher/c99.c -L${libdir} -lpwd
             -o ${programm})
  separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
  ausfuehren(${emulator} ${programm})
else()
  message(FATAL_ERROR "unbekannte Art: ${ART}")
endif()
