# SPDX-License-Identifier: MIT
# The cipher's sources, for the library and for the test build on the seam:
# the public forms and the key schedule, the portable kernels, the chooser,
# the password search with its language models,
# on x86 targets the AVX2 kernels, the only file built for AVX2, and for
# WebAssembly the SIMD128 transform, the only file built for SIMD128. src/
# is a private include folder: the internal headers stay inside the target.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86|X86)$")
  set(PWD_AVX2 ON)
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

function(pwd_kern ziel)
  set(quelle ${PROJECT_SOURCE_DIR}/src)
  target_sources(${ziel} PRIVATE ${quelle}/pwd.cpp ${quelle}/wahl.cpp
                                 ${quelle}/umsetzen_schlicht.cpp
                                 ${quelle}/finden.cpp)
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
  # build, under the sanitizers and under an emulator as well.
  if(NOT MSVC)
    set_source_files_properties(
      ${quelle}/finden.cpp TARGET_DIRECTORY ${ziel} PROPERTIES COMPILE_OPTIONS
                                                           -O2)
  endif()
  if(PWD_SIMD128)
    target_sources(${ziel} PRIVATE ${quelle}/umsetzen_simd128.cpp)
    set_source_files_properties(
      ${quelle}/umsetzen_simd128.cpp TARGET_DIRECTORY ${ziel}
      PROPERTIES COMPILE_OPTIONS -msimd128)
    set_source_files_properties(
      ${quelle}/wahl.cpp TARGET_DIRECTORY ${ziel}
      PROPERTIES COMPILE_DEFINITIONS PWD_MIT_SIMD128)
  endif()
  if(PWD_AVX2)
    target_sources(${ziel} PRIVATE ${quelle}/umsetzen_avx2.cpp)
    if(MSVC)
      set(schalter /arch:AVX2)
    else()
      set(schalter -mavx2)
    endif()
    set_source_files_properties(
      ${quelle}/umsetzen_avx2.cpp TARGET_DIRECTORY ${ziel}
      PROPERTIES COMPILE_OPTIONS ${schalter})
    set_source_files_properties(
      ${quelle}/wahl.cpp TARGET_DIRECTORY ${ziel}
      PROPERTIES COMPILE_DEFINITIONS PWD_MIT_AVX2)
  endif()
endfunction()
