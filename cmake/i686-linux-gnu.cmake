# SPDX-License-Identifier: MIT
# Cross build for 32-bit x86 Linux. An x86-64 kernel runs its programs
# directly, with the host's i386 C and C++ runtime (Debian's libc6:i386 and
# libstdc++6:i386).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(pwd_triple i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/kreuzbau.cmake)
