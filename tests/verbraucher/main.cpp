// SPDX-License-Identifier: MIT
// Encrypts and decrypts through the forms of the installed library, and a
// stream in two pieces through a prepared key; exits 0 when every answer
// is right.
#include <pwd.hpp>

#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

int main() {
  std::array<char, 32> puffer{};
  if (pwd("tulpen", "Hallo Welt!", puffer.data()) != 11 ||
      std::strcmp(puffer.data(), "Fdibj3Y`iz$") != 0 ||
      pwd("tulpen", puffer.data(), puffer.data()) != 11 ||
      std::strcmp(puffer.data(), "Hallo Welt!") != 0) {
    std::puts("C-Form falsch");
    return 1;
  }
  std::array<char, 4> daten = {'a', '\0', 'b', '\0'};
  const std::array<char, 4> vorher = daten;
  if (!pwd(std::string_view("k"), std::span<const char>(daten),
           std::span<char>(daten)) ||
      daten == vorher ||
      !pwd(std::string_view("k"), std::span<const char>(daten),
           std::span<char>(daten)) ||
      daten != vorher) {
    std::puts("binaere Form falsch");
    return 1;
  }
  pwd_schluessel schluessel{};
  std::array<char, 11> strom = {'H', 'a', 'l', 'l', 'o', ' ',
                                'W', 'e', 'l', 't', '!'};
  const std::span<char> ganz(strom);
  if (!pwd_legen(schluessel, "tulpen") ||
      !pwd_anwenden(schluessel, ganz.subspan(5), ganz.subspan(5), 5) ||
      !pwd_anwenden(schluessel, ganz.first(5), ganz.first(5)) ||
      std::string_view(strom.data(), strom.size()) != "Fdibj3Y`iz$") {
    std::puts("vorbereiteter Schluessel falsch");
    return 1;
  }
  std::puts("verbraucher: ok");
  return 0;
}
