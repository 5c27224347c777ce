// SPDX-License-Identifier: MIT
// The portable transform: a block of 64 bytes at a time, through a copy on
// the stack, which the compiler turns into whatever vectors the target has.
#include <cstddef>
#include <cstring>

#include "umsetzen.hpp"

namespace pwd_innen {

namespace {

// Changes the n bytes (at most one block) at `ein` into `aus` with the masks
// from `m` on, reading all of them before writing any.
void stueck(const unsigned char* m, const char* ein, char* aus, std::size_t n) {
  unsigned char s[block_laenge] = {};
  std::memcpy(s, ein, n);
  for (std::size_t k = 0; k < block_laenge; ++k) {
    s[k] = static_cast<unsigned char>(s[k] ^ m[k]);
  }
  std::memcpy(aus, s, n);
}

}  // namespace

void umsetzen_schlicht(const unsigned char* muster, std::size_t l,
                       std::size_t start, const char* ein, char* aus,
                       std::size_t t) noexcept {
  // The masks of the next block lie a block further on, or one key string
  // back from there: the position stays below l.
  const std::size_t schritt = block_laenge % l;
  std::size_t pos = start;
  std::size_t k = 0;
  for (; t - k >= block_laenge; k += block_laenge) {
    stueck(muster + pos, ein + k, aus + k, block_laenge);
    pos += schritt;
    pos = pos >= l ? pos - l : pos;
  }
  if (k < t) {
    stueck(muster + pos, ein + k, aus + k, t - k);
  }
}

}  // namespace pwd_innen
