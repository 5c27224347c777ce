// SPDX-License-Identifier: MIT
// The portable kernels, for every processor: the laying of a pattern a byte
// at a time, and the transform a block of 64 bytes at a time, through a copy
// on the stack, which the compiler turns into whatever vectors the target
// has.
#include <cstddef>
#include <cstring>

#include "umsetzen.hpp"

namespace pwd_innen {

namespace {

// The mask that the two low bits of a key byte pick (umsetzen.hpp): 0x05,
// and a fixed pattern added for each selector bit.
constexpr unsigned char maske(unsigned char schluesselbyte) {
  const unsigned bit0 = schluesselbyte & 1U;
  const unsigned bit1 = (schluesselbyte >> 1U) & 1U;
  return static_cast<unsigned char>(0x05U ^ ((0U - bit0) & 0x0BU) ^
                                    ((0U - bit1) & 0x16U));
}

static_assert(maske(0) == masken[0] && maske(1) == masken[1] &&
              maske(2) == masken[2] && maske(3) == masken[3] &&
              maske(0xFC) == masken[0] && maske(0xFF) == masken[3]);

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

unsigned char* legen_schlicht(unsigned char* platz, const char* von,
                              std::size_t l, std::size_t versatz,
                              bool rueckwaerts, std::size_t bis) noexcept {
  // S twice, then copies of the whole key strings laid so far.
  for (std::size_t j = 0; j < l; ++j) {
    const unsigned char m =
        maske(static_cast<unsigned char>(von[rueckwaerts ? l - 1 - j : j]));
    platz[j] = m;
    platz[j + l] = m;
  }
  const std::size_t ende = versatz + bis;
  std::size_t fertig = 2 * l;
  while (fertig < ende) {
    const std::size_t anzahl = fertig < ende - fertig ? fertig : ende - fertig;
    std::memcpy(platz + fertig, platz, anzahl);
    fertig += anzahl;
  }
  return platz + versatz;
}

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
