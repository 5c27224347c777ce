// SPDX-License-Identifier: MIT
// Console and standard streams on Windows, whose C runtime opens them in
// text mode.
#include <fcntl.h>
#include <io.h>

#include <array>
#include <cstdlib>

#include "plattform.hpp"

namespace plattform {

bool binaer(std::initializer_list<griff> kanaele) {
  for (const griff g : kanaele) {
    if (_setmode(g, _O_BINARY) == -1) {
      return false;
    }
  }
  return true;
}

// Windows gives a file no standard stream's number.
std::array<bool, 3> standardkanaele() { return {true, true, true}; }

// Windows has no names for the descriptors of a process.
griff deskriptor_von(const char* /*name*/) { return -1; }

bool ist_terminal(griff g) { return _isatty(g) != 0; }

const char* umgebung(const char* name) { return std::getenv(name); }

}  // namespace plattform
