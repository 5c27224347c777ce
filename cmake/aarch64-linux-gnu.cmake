# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM Linux. The tests run under qemu-user, which
# takes the target's C library from the toolchain's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(pwd_triple aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/kreuzbau.cmake)
find_program(PWD_QEMU qemu-aarch64)
if(PWD_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PWD_QEMU} -L /usr/${pwd_triple})
endif()
