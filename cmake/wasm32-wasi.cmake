# SPDX-License-Identifier: MIT
# WebAssembly with Debian's clang and its WASI sysroot (wasi-libc,
# libc++-14-dev-wasm32, libclang-rt-14-dev-wasm32, lld): the cipher's
# portable sources for the browser and for Node. SIMD128 is on, so the
# compiler turns the portable transform's blocks into 16-byte vectors, as
# it does with SSE2 on x86-64; every current browser and Node 18 have it.
set(CMAKE_SYSTEM_NAME WASI)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_FLAGS_INIT "-msimd128")
# The compiler checks build a library: a WASI program needs nothing to run.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
