// SPDX-License-Identifier: MIT
// Test seam of the cipher: a test build obtains and releases every block of
// working memory through it, which counts them and can refuse one chosen
// allocation, and it can keep the transform off the vector unit.
#ifndef PWD_TESTS_NAHT_HPP
#define PWD_TESTS_NAHT_HPP

#include <cstddef>
#include <vector>

namespace naht {

// Clears the counts; the k-th allocation from now on fails (0: none fails).
// At program start k comes from the environment variable PWD_NAHT_FEHLER.
void zuruecksetzen(int fehler_bei);

// Sizes of the blocks obtained since the last reset, in order.
const std::vector<std::size_t>& geholt();

// Number of blocks released since the last reset.
std::size_t freigegeben();

// Whether the transform may use the processor's vector unit, where it has
// one (true after a reset); false keeps it on its plain path.
void breit(bool erlaubt);

// How many transforms took the vector path and how many the portable one
// since the last reset.
struct pfade {
  std::size_t breit;
  std::size_t schlicht;
};
pfade gelaufen();

}  // namespace naht

#endif
