# SPDX-License-Identifier: MIT
# The WASI platform for CMake (cmake/wasm32-wasi.cmake): programs are .wasm
# modules; libraries and the rest are as on Unix.
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_STATIC_LIBRARY_PREFIX lib)
set(CMAKE_STATIC_LIBRARY_SUFFIX .a)
