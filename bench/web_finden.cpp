// SPDX-License-Identifier: MIT
// The native side of the search in the WebAssembly benchmark
// (web_bench.mjs): pwd_finden called from C on the bytes of a file, the
// best of the rounds in ms, and what it found, for the benchmark to
// compare with the package's answer.
//   web_finden DATEI [RUNDEN]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pwd_c.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("Aufruf: web_finden DATEI [RUNDEN]\n", stderr);
    return 2;
  }
  const int runden = argc > 2 ? std::atoi(argv[2]) : 9;
  std::FILE* datei = std::fopen(argv[1], "rb");
  if (datei == nullptr) {
    std::perror("web_finden");
    return 1;
  }
  std::vector<char> daten;
  std::vector<char> stueck(1 << 16);
  for (std::size_t n = 0;
       (n = std::fread(stueck.data(), 1, stueck.size(), datei)) > 0;) {
    daten.insert(daten.end(), stueck.begin(),
                 stueck.begin() + static_cast<long>(n));
  }
  const bool lesefehler = std::ferror(datei) != 0;
  if (std::fclose(datei) != 0 || lesefehler) {
    std::fputs("web_finden: die Datei konnte nicht gelesen werden\n", stderr);
    return 1;
  }
  pwd_fund fund{};
  double beste = 1e9;
  for (int r = 0; r < runden; ++r) {
    const auto anfang = std::chrono::steady_clock::now();
    if (pwd_finden(daten.data(), daten.size(), nullptr, 0, 0, &fund) != 0) {
      std::fputs("web_finden: pwd_finden gescheitert\n", stderr);
      return 1;
    }
    const std::chrono::duration<double, std::milli> dauer =
        std::chrono::steady_clock::now() - anfang;
    beste = std::min(beste, dauer.count());
  }
  if (std::printf("%.3f ms %s %d\n", beste,
                  fund.gefunden != 0 ? fund.passwort : "-",
                  fund.sicherheit) < 0 ||
      std::fflush(stdout) != 0) {
    return 1;
  }
  return 0;
}
