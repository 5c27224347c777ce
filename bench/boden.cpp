// SPDX-License-Identifier: MIT
// The floor of a whole pwdtest run: a program that writes the bytes of a
// default run and does nothing else. It creates pwdtest.txt, writes the file
// with one write call and the console transcript with another, and exits.
// The bytes come from the reference model at build time (boden.py), and the
// program is built and linked as pwdtest is, so that timing both as whole
// processes shows what pwdtest's own work adds.
#include <cstdio>

#include "boden_daten.hpp"

namespace {

// Writes all n bytes in one call: unbuffered, the stream passes them on
// whole.
bool ganz(std::FILE* f, const unsigned char* p, std::size_t n) {
  return std::setvbuf(f, nullptr, _IONBF, 0) == 0 &&
         std::fwrite(p, 1, n, f) == n;
}

}  // namespace

int main() {
  std::FILE* f = std::fopen("pwdtest.txt", "w+b");
  if (f == nullptr) {
    return 1;
  }
  const bool geschrieben = ganz(f, datei, sizeof(datei));
  if (std::fclose(f) != 0 || !geschrieben) {
    return 1;
  }
  return ganz(stdout, konsole, sizeof(konsole)) ? 0 : 1;
}
