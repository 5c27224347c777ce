// SPDX-License-Identifier: MIT
// The limits of pwd_c.h as data of the WebAssembly module, each exported
// under its name (web/CMakeLists.txt): the JavaScript package reads them
// from the module it loads and writes none of them again.
#include <cstdint>

#include "pwd_c.h"

extern "C" {
extern const std::uint32_t pwd_passwort_max;
extern const std::uint32_t pwd_finden_stichprobe;
extern const std::uint32_t pwd_schluessel_groesse;

const std::uint32_t pwd_passwort_max = PWD_PASSWORT_MAX;
const std::uint32_t pwd_finden_stichprobe = PWD_FINDEN_STICHPROBE;
const std::uint32_t pwd_schluessel_groesse = PWD_SCHLUESSEL_GROESSE;
}
