// SPDX-License-Identifier: MIT
// Paths, written once for every system: the separators are the one thing
// that differs, and plattform.hpp picks them.
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "plattform.hpp"

namespace plattform {

// Cuts paths at their last separator and builds names from the parts, without allocating: results
// go into the caller's array of pfad_max bytes. The other functions all start from this search.
// Only ordner_da asks the system, passing the folder part to info_pfad.
const char* letzter_strich(const char* pfad) {
  const char* strich = nullptr;
  for (const char* p = pfad; *p != '\0'; ++p) {
    if (std::string_view(pfadstriche).find(*p) != std::string_view::npos) {
      strich = p;
    }
  }
  return strich;
}

fehlernr ordner_von(const char* pfad, char (&ordner)[pfad_max]) {
  const char* strich = letzter_strich(pfad);
  std::size_t n = 1;
  if (strich == nullptr) {
    ordner[0] = '.';
  } else {
    // A separator at index 0 is itself the folder: "/etc" gives "/", while "a/b/c" gives n = 3 and
    // "a/b".
    n = strich == pfad ? 1 : static_cast<std::size_t>(strich - pfad);
    if (n >= sizeof ordner) {
      return ENAMETOOLONG;
    }
    std::memcpy(ordner, pfad, n);
  }
  ordner[n] = '\0';
  return 0;
}

fehlernr ordner_da(const char* pfad) {
  if (letzter_strich(pfad) == nullptr) {
    return 0;
  }
  char ordner[pfad_max];
  if (const fehlernr nr = ordner_von(pfad, ordner)) {
    return nr;
  }
  const dateiinfo info = info_pfad(ordner);
  if (!info.da) {
    return errno;
  }
  return info.verzeichnis ? 0 : ENOTDIR;
}

fehlernr zwischenname(const char* ziel, char (&platz)[pfad_max]) {
  constexpr std::string_view anhang = ".pwdkrypt-XXXXXX";
  constexpr std::size_t name_max = 255;
  const char* strich = letzter_strich(ziel);
  const std::size_t ordner =
      strich == nullptr ? 0 : static_cast<std::size_t>(strich - ziel) + 1;
  std::size_t n = std::strlen(ziel);
  // The suffix has 16 bytes, which leaves 239 for the name: for "d/" and a name of 250, n falls
  // from 252 to 241, and the last part becomes 255 long.
  if (n - ordner > name_max - anhang.size()) {
    n = ordner + name_max - anhang.size();
  }
  if (n + anhang.size() >= sizeof platz) {
    return ENAMETOOLONG;
  }
  std::memcpy(platz, ziel, n);
  std::memcpy(platz + n, anhang.data(), anhang.size());
  platz[n + anhang.size()] = '\0';
  return 0;
}

}  // namespace plattform
