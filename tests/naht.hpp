// SPDX-License-Identifier: MIT
// Test seam of the cipher: a test build obtains and releases every block of
// working memory through it, which counts them and can refuse one chosen
// allocation, it can keep key schedule and transform off the vector unit,
// and it counts the ways that their steps take.
#ifndef PWD_TESTS_NAHT_HPP
#define PWD_TESTS_NAHT_HPP

#include <cstddef>
#include <vector>

#include "umsetzen.hpp"

namespace naht {

// Clears the counts; the k-th allocation from now on fails (0: none fails).
// At program start k comes from the environment variable PWD_NAHT_FEHLER.
void zuruecksetzen(int fehler_bei);

// Sizes of the blocks obtained since the last reset, in order.
const std::vector<std::size_t>& geholt();

// Number of blocks released since the last reset.
std::size_t freigegeben();

// Whether key schedule and transform may use the processor's vector unit,
// where it has one (true after a reset); false keeps them on their plain
// paths.
void breit(bool erlaubt);

// How many transforms took the vector path and how many the portable one
// since the last reset.
struct pfade {
  std::size_t breit;
  std::size_t schlicht;
};
pfade gelaufen();

// How often a step took way w since the last reset (see umsetzen.hpp).
std::size_t gezaehlt(pwd_innen::weg w);

}  // namespace naht

#endif
