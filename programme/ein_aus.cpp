// SPDX-License-Identifier: MIT
// Reading and writing a handle, written once for every system on its one
// call of each (einmal_lesen, einmal_schreiben): a call that a signal
// interrupted is made again, and a write goes on to the last byte.
#include <cerrno>
#include <cstddef>

#include "plattform.hpp"

namespace plattform {

long long lesen(griff g, void* puffer, std::size_t n) {
  for (;;) {
    const long long r = einmal_lesen(g, puffer, n);
    if (r >= 0 || errno != EINTR) {
      return r;
    }
  }
}

fehlernr schreiben(griff g, const void* daten, std::size_t n) {
  const char* p = static_cast<const char*>(daten);
  while (n > 0) {
    errno = 0;
    const long long r = einmal_schreiben(g, p, n);
    if (r < 0 && errno == EINTR) {
      continue;
    }
    if (r <= 0) {
      return errno != 0 ? errno : EIO;
    }
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return 0;
}

}  // namespace plattform
