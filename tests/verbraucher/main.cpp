// Encrypts and decrypts through both forms of the installed library and
// exits 0 when the text comes back.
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
  std::puts("verbraucher: ok");
  return 0;
}
