# SPDX-License-Identifier: MIT
# The host's own compiler, with every test run on an emulated x86-64
# processor that has AVX2 but whose system has not enabled the extended
# register states: qemu-user's Haswell model without XSAVE, so that it also
# reports no OSXSAVE and XGETBV faults. The cipher must take its plain path
# there, not die at load. The features that qemu's TCG cannot give are left
# out of the model, since qemu warns of each on standard error.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
find_program(PWD_QEMU qemu-x86_64)
if(PWD_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${PWD_QEMU} -cpu
      Haswell,-xsave,-pcid,-x2apic,-tsc-deadline,-hle,-invpcid,-rtm)
endif()
