// SPDX-License-Identifier: MIT
// Small helpers shared by the cipher's tests.
#ifndef PWD_TESTS_PRUEFHILFE_HPP
#define PWD_TESTS_PRUEFHILFE_HPP

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace pruefhilfe {

// The seed of the random cases: PWD_SEED when set, else a fresh one. It is
// printed once, so a failing run can be replayed with PWD_SEED=<seed>.
inline std::uint32_t startwert() {
  static const std::uint32_t wert = [] {
    const char* s = std::getenv("PWD_SEED");
    const std::uint32_t w =
        s != nullptr ? static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10))
                     : std::random_device{}();
    std::printf("PWD_SEED=%lu\n", static_cast<unsigned long>(w));
    return w;
  }();
  return wert;
}

// n random bytes from [lo, hi].
inline std::string zufall(std::mt19937& g, std::size_t n, int lo, int hi) {
  std::uniform_int_distribution<int> d(lo, hi);
  std::string s(n, '\0');
  for (char& c : s) {
    c = static_cast<char>(d(g));
  }
  return s;
}

}  // namespace pruefhilfe

#endif
