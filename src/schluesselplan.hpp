// SPDX-License-Identifier: MIT
// The key schedule, written once: how a password of L bytes becomes its key
// string. The split table says where the head part ends, and the key string
// is the head part reversed, then the tail part reversed. The C-string form
// builds the key string by these steps, the binary forms lay it straight
// from the reversed password (`versatz`), and the password search turns the
// masks it found back into a password (`stelle`). Changing anything here
// makes every stored cipher text unreadable. Not part of the library's
// interface.
#ifndef PWD_SCHLUESSELPLAN_HPP
#define PWD_SCHLUESSELPLAN_HPP

#include <array>
#include <cstddef>
#include <cstdint>

#include "pwd_c.h"

namespace pwd_innen {

constexpr std::size_t laenge_max = PWD_PASSWORT_MAX;

// Split point of every password length L: the first n bytes form the head
// part, the other L - n the tail part. For L >= 3 the rule puts n strictly
// inside the password and lets it jump about with L; lengths 1 and 2 keep
// one head byte. Entry 0 is never used: an empty password copies the text.
constexpr std::array<std::int32_t, laenge_max + 1> liste_bauen() {
  std::array<std::int32_t, laenge_max + 1> liste{};
  liste[1] = 1;
  liste[2] = 1;
  for (std::size_t l = 3; l < liste.size(); ++l) {
    liste[l] = static_cast<std::int32_t>(1 + (157 * l + 71) % 251 % (l - 1));
  }
  return liste;
}

inline constexpr std::array<std::int32_t, laenge_max + 1> passwort_liste =
    liste_bauen();

// The length of the head part of a password of l bytes (1 to laenge_max).
constexpr std::size_t teilpunkt(std::size_t l) {
  return static_cast<std::size_t>(passwort_liste[l]);
}

// Which password byte key byte k (below l) of a password of l bytes is. The
// rule is its own inverse: password byte t is key byte stelle(l, t). For
// one or two bytes the head part is a single byte, and the rule gives the
// password itself.
constexpr std::size_t stelle(std::size_t l, std::size_t k) {
  const std::size_t n = teilpunkt(l);
  return k < n ? n - 1 - k : n + l - 1 - k;
}

// The password reversed whole holds the reversed tail part and then the
// reversed head part: the key string starts this many bytes into it.
constexpr std::size_t versatz(std::size_t l) { return l - teilpunkt(l); }

// The three say the same for every length from `von` to `bis`: key byte k
// is byte (k + versatz) mod l of the reversed password, and stelle undoes
// itself. Checked in three pieces, each within a compiler's step limit.
constexpr bool plan_stimmt(std::size_t von, std::size_t bis) {
  for (std::size_t l = von; l <= bis; ++l) {
    const std::size_t n = teilpunkt(l);
    if (n > l || (l >= 3 && (n == 0 || n == l))) {
      return false;
    }
    const std::size_t v = versatz(l);
    for (std::size_t k = 0; k < l; ++k) {
      const std::size_t j = stelle(l, k);
      if (j != l - 1 - (k + v) % l || stelle(l, j) != k) {
        return false;
      }
    }
  }
  return true;
}
static_assert(plan_stimmt(1, 150));
static_assert(plan_stimmt(151, 210));
static_assert(plan_stimmt(211, laenge_max));

}  // namespace pwd_innen

#endif
