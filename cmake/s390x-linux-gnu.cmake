# SPDX-License-Identifier: MIT
# Cross build for IBM Z Linux (64-bit, big-endian). The tests run under
# qemu-user, which takes the target's C library from the toolchain's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(pwd_triple s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/kreuzbau.cmake)
find_program(PWD_QEMU qemu-s390x)
if(PWD_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PWD_QEMU} -L /usr/${pwd_triple})
endif()
