// SPDX-License-Identifier: MIT
// Console and standard streams on POSIX systems, whose streams have no text
// mode.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "plattform.hpp"

namespace plattform {

bool binaer(std::initializer_list<griff> /*kanaele*/) { return true; }

std::array<bool, 3> standardkanaele() {
  std::array<bool, 3> offen{true, true, true};
  for (int nr = 0; nr < 3; ++nr) {
    if (fcntl(nr, F_GETFD) == -1) {
      // The lowest free number, which is this one: the ones below are open.
      offen[static_cast<std::size_t>(nr)] = false;
      (void)open("/dev/null", nr == 0 ? O_RDONLY : O_WRONLY);
    }
  }
  return offen;
}

griff standardkanal(const char* name) {
  constexpr std::array<const char*, 3> namen{"/dev/stdin", "/dev/stdout",
                                             "/dev/stderr"};
  for (std::size_t i = 0; i < namen.size(); ++i) {
    if (std::strcmp(name, namen[i]) == 0) {
      return static_cast<griff>(i);
    }
  }
  for (const char* vorn : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::size_t n = std::strlen(vorn);
    if (std::strncmp(name, vorn, n) == 0 && name[n] >= '0' && name[n] <= '2' &&
        name[n + 1] == '\0') {
      return name[n] - '0';
    }
  }
  return -1;
}

bool ist_terminal(griff g) { return isatty(g) == 1; }

const char* umgebung(const char* name) {
  return std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
}

}  // namespace plattform
