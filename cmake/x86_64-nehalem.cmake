# SPDX-License-Identifier: MIT
# The host's own compiler, with every test run on an emulated x86-64
# processor without AVX2 (qemu-user's Nehalem model), so that the cipher's
# plain path is the one that runs. Naming the system makes this a cross
# build, which is what has CMake put the emulator before the test programs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
find_program(PWD_QEMU qemu-x86_64)
if(PWD_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PWD_QEMU} -cpu Nehalem)
endif()
