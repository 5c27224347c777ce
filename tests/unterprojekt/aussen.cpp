// SPDX-License-Identifier: MIT
// Both public headers, as a project that adds ours reaches them; exits 0
// when the cipher answers through each.
#include <pwd_c.h>

#include <array>
#include <cstring>
#include <pwd.hpp>

int main() {
  std::array<char, 16> puffer{};
  if (pwd("tulpen", "Hallo Welt!", puffer.data()) != 11 ||
      std::strcmp(puffer.data(), "Fdibj3Y`iz$") != 0) {
    return 1;
  }
  pwd_schluessel schluessel{};
  return pwd_legen(schluessel, "tulpen") ? 0 : 1;
}
