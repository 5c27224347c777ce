# Installs the built project under a prefix of its own, then configures,
# builds and runs the standalone project in tests/verbraucher against it.
# Called by CTest with QUELLE, BAU, ARBEIT, CXX, GENERATOR and FLAGS.
file(REMOVE_RECURSE ${ARBEIT})
set(praefix ${ARBEIT}/praefix)

function(ausfuehren)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE ergebnis)
  if(NOT ergebnis EQUAL 0)
    message(FATAL_ERROR "gescheitert (${ergebnis}): ${ARGN}")
  endif()
endfunction()

ausfuehren(${CMAKE_COMMAND} --install ${BAU} --prefix ${praefix})
foreach(datei include/pwd.hpp bin/pwdtest${CMAKE_EXECUTABLE_SUFFIX})
  if(NOT EXISTS ${praefix}/${datei})
    message(FATAL_ERROR "nicht installiert: ${datei}")
  endif()
endforeach()
ausfuehren(
  ${CMAKE_COMMAND} -S ${QUELLE}/tests/verbraucher -B ${ARBEIT}/bau -G
  ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${FLAGS}"
  -DCMAKE_PREFIX_PATH=${praefix})
ausfuehren(${CMAKE_COMMAND} --build ${ARBEIT}/bau)
ausfuehren(${ARBEIT}/bau/verbraucher)
