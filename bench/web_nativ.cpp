// SPDX-License-Identifier: MIT
// The native side of the WebAssembly benchmark (web_bench.mjs): a laid key
// of 255 bytes applied in place to MiB of data, built from the portable
// sources alone (bench/schlicht), as the WebAssembly build is. Prints the
// best of the rounds in GB/s, a line for the benchmark to read.
//   web_nativ [MIB] [RUNDEN]
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pwd_c.h"

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
  const int runden = argc > 2 ? std::atoi(argv[2]) : 9;
  const std::size_t n = mib << 20U;
  std::vector<char> daten(n);
  unsigned zustand = 12345;
  for (char& c : daten) {
    zustand = zustand * 1103515245U + 12345U;
    c = static_cast<char>(zustand >> 24U);
  }
  std::vector<char> passwort(255);
  for (std::size_t i = 0; i < passwort.size(); ++i) {
    passwort[i] = static_cast<char>(1 + i % 250);
  }
  pwd_schluessel key;
  if (pwd_legen(&key, passwort.data(), passwort.size()) != 0) {
    std::fputs("web_nativ: pwd_legen gescheitert\n", stderr);
    return 1;
  }
  double beste = 1e9;
  for (int r = 0; r < runden; ++r) {
    const auto anfang = std::chrono::steady_clock::now();
    if (pwd_anwenden(&key, 0, daten.data(), n, daten.data()) != 0) {
      std::fputs("web_nativ: pwd_anwenden gescheitert\n", stderr);
      return 1;
    }
    const std::chrono::duration<double> dauer =
        std::chrono::steady_clock::now() - anfang;
    beste = std::min(beste, dauer.count());
  }
  // Keeps the work from being dropped: a byte of the result is printed.
  if (std::printf("%.3f GB/s (Byte %d)\n", static_cast<double>(n) / beste / 1e9,
                  static_cast<int>(static_cast<unsigned char>(daten[n / 2]))) <
          0 ||
      std::fflush(stdout) != 0) {
    return 1;
  }
  return 0;
}
