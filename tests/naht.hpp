// Test seam for the cipher's working memory: a test build of the cipher
// obtains and releases every block through this seam, which counts them and
// can refuse one chosen allocation.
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

}  // namespace naht

#endif
