# SPDX-License-Identifier: MIT
# What the cross toolchain files share: Debian's GNU compilers for the target
# triple `pwd_triple` (with the name suffix `pwd_suffix`, if any), whose root
# /usr/TRIPLE holds the target's libraries, headers and packages, while the
# programs that run during the build are the host's.
set(CMAKE_C_COMPILER ${pwd_triple}-gcc${pwd_suffix})
set(CMAKE_CXX_COMPILER ${pwd_triple}-g++${pwd_suffix})
set(CMAKE_FIND_ROOT_PATH /usr/${pwd_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
