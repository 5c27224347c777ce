# SPDX-License-Identifier: MIT
# The cipher's sources, for the library and for the test build on the seam:
# the public forms and the key schedule, the portable kernels, the chooser,
# the password search with its language models,
# on x86 targets the AVX2 kernels, the only file built for AVX2, and for
# WebAssembly the SIMD128 transform, built for SIMD128 as the search is.
# src/ is a private include folder: the internal headers stay inside the
# target.
#
# Each vector kernel has a switch of its own, ON where its target can run
# it: OFF leaves it out, and the chooser keeps the portable kernels (the
# presets ohne-NAME build the unit tests so). x86 takes the AVX2 kernels
# where the processor has AVX2, as the chooser asks at load time.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86|X86)$")
  option(PWD_AVX2 "Die AVX2-Kerne fuer x86" ON)
else()
  set(PWD_AVX2 OFF)
endif()
# WebAssembly takes the SIMD128 transform, which every current browser and
# Node 18 run; OFF leaves the module without any vector instruction.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "wasm32")
  option(PWD_SIMD128 "Die SIMD128-Umsetzung fuer WebAssembly" ON)
else()
  set(PWD_SIMD128 OFF)
endif()

# The files of the password search, into the variable `liste`: every build
# that compiles the search (the library, the test builds on the seam, the
# native side of the web benchmark) names them from here.
function(pwd_suche liste)
  cmake_path(SET quelle NORMALIZE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src")
  set(${liste}
      ${quelle}/finden.cpp ${quelle}/paare.cpp ${quelle}/anfang.cpp
      ${quelle}/laenge.cpp ${quelle}/maskenring.cpp
      PARENT_SCOPE)
endfunction()

function(pwd_quellen ziel)
  set(quelle ${PROJECT_SOURCE_DIR}/src)
  pwd_suche(suche)
  target_sources(${ziel} PRIVATE ${quelle}/pwd.cpp ${quelle}/wahl.cpp
                                 ${quelle}/umsetzen_schlicht.cpp
                                 ${suche})
  target_include_directories(${ziel} PRIVATE ${quelle}
                                             ${PROJECT_SOURCE_DIR}/include)
  # Nothing in the cipher throws, and nothing may pass its C interface: built
  # without exceptions, it needs no unwinding support from the C++ runtime,
  # and a program that links it statically does not load that runtime.
  if(NOT MSVC)
    target_compile_options(${ziel} PRIVATE -fno-exceptions)
  endif()
  # The search runs its sums some million times on a few kilobytes: it is
  # optimised in every build, so that its tests take seconds in a Debug
  # build, under the sanitizers and under an emulator as well. In a
  # WebAssembly build with SIMD128 the compiler adds its sums of 16 in
  # vectors, as SSE2 lets it natively: a WebAssembly module is validated
  # whole before it runs, so it needs SIMD128 wherever one file has it, and
  # no question at run time picks a path (unlike AVX2 on x86).
  if(NOT MSVC)
    set(optionen -O3)
    if(PWD_SIMD128)
      list(APPEND optionen -msimd128)
    endif()
    set_source_files_properties(${suche} TARGET_DIRECTORY ${ziel}
                                PROPERTIES COMPILE_OPTIONS "${optionen}")
  endif()
  if(PWD_SIMD128)
    pwd_vektorkern(${ziel} umsetzen_simd128.cpp -msimd128 PWD_MIT_SIMD128)
  endif()
  if(PWD_AVX2)
    if(MSVC)
      pwd_vektorkern(${ziel} umsetzen_avx2.cpp /arch:AVX2 PWD_MIT_AVX2)
    else()
      pwd_vektorkern(${ziel} umsetzen_avx2.cpp -mavx2 PWD_MIT_AVX2)
    endif()
  endif()
endfunction()

# A vector kernel in `ziel`: its file in src/, the only one compiled with
# its compiler switch, and the definition that tells the chooser (wahl.cpp)
# that it is there. The definitions of the target add up, one per kernel.
function(pwd_vektorkern ziel datei schalter definition)
  set(pfad ${PROJECT_SOURCE_DIR}/src/${datei})
  target_sources(${ziel} PRIVATE ${pfad})
  set_source_files_properties(${pfad} TARGET_DIRECTORY ${ziel}
                              PROPERTIES COMPILE_OPTIONS ${schalter})
  target_compile_definitions(${ziel} PRIVATE ${definition})
endfunction()
