# SPDX-License-Identifier: MIT
# WebAssembly with Debian's clang and its WASI sysroot (wasi-libc,
# libc++-14-dev-wasm32, libclang-rt-14-dev-wasm32, lld): the cipher's
# sources for the browser and for Node (cmake/quellen.cmake adds the SIMD128
# transform).
set(CMAKE_SYSTEM_NAME WASI)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The compiler checks build a library: a WASI program needs nothing to run.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
