// SPDX-License-Identifier: MIT
// The transform with 32-byte vectors. This file alone is compiled for AVX2,
// and the chooser calls it only on processors that have it. Everything it
// defines stays private to it: an inline function of a shared header,
// compiled here for AVX2, could be taken for the whole program by the linker.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "umsetzen.hpp"

namespace pwd_innen {

namespace {

// From this size on, a text that goes into another buffer is written past
// the caches: it would not fit them anyway, and the target's lines then need
// not be read before they are written.
constexpr std::size_t strom_ab = std::size_t{8} << 20U;

// The n bytes at `ein` into `aus` with the masks from `m` on, 32 at a time.
template <bool strom, std::size_t n>
inline void vektoren(const unsigned char* m, const char* ein, char* aus) {
#pragma GCC unroll 8
  for (std::size_t j = 0; j < n; j += 32) {
    const __m256i w = _mm256_xor_si256(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ein + j)),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + j)));
    auto* ziel = reinterpret_cast<__m256i*>(aus + j);
    if constexpr (strom) {
      _mm256_stream_si256(ziel, w);
    } else {
      _mm256_storeu_si256(ziel, w);
    }
  }
}

// Changes the n bytes (below one block) at `ein` into `aus` with the masks
// from `m` on, reading all of them before writing any.
void stueck(const unsigned char* m, const char* ein, char* aus, std::size_t n) {
  unsigned char s[block_laenge] = {};
  std::memcpy(s, ein, n);
  vektoren<false, block_laenge>(m, reinterpret_cast<const char*>(s),
                                reinterpret_cast<char*>(s));
  std::memcpy(aus, s, n);
}

// The whole blocks among the first t bytes from pattern position `pos` on;
// returns the position of the masks that follow them. The loop moves on a
// group of blocks at a time, so that the position's wrap costs little
// beside the loads and stores; the last blocks take the masks that follow
// the group before them, which lie in one piece too.
template <bool strom>
std::size_t bloecke(const unsigned char* muster, std::size_t l, std::size_t pos,
                    const char* ein, char* aus, std::size_t t) {
  const std::size_t ende = t / block_laenge * block_laenge;
  const std::size_t schritt = gruppe_laenge % l;
  std::size_t k = 0;
  for (; ende - k >= gruppe_laenge; k += gruppe_laenge) {
    vektoren<strom, gruppe_laenge>(muster + pos, ein + k, aus + k);
    pos += schritt;
    pos = pos >= l ? pos - l : pos;
  }
  for (; k < ende; k += block_laenge) {
    vektoren<strom, block_laenge>(muster + pos, ein + k, aus + k);
    pos += block_laenge;
  }
  if constexpr (strom) {
    _mm_sfence();
  }
  return pos;
}

}  // namespace

void umsetzen_avx2(const unsigned char* muster, std::size_t l,
                   std::size_t start, const char* ein, char* aus,
                   std::size_t t) {
  std::size_t pos = start;
  std::size_t i = 0;
  if (ein != aus && t >= strom_ab) {
    // Streamed stores want a 32-byte aligned target: the bytes before the
    // first such address go on their own.
    i = (32 - reinterpret_cast<std::uintptr_t>(aus) % 32) % 32;
    stueck(muster + pos, ein, aus, i);
    pos = (pos + i) % l;
    pos = bloecke<true>(muster, l, pos, ein + i, aus + i, t - i);
  } else {
    pos = bloecke<false>(muster, l, pos, ein, aus, t);
  }
  i += (t - i) / block_laenge * block_laenge;
  if (i < t) {
    stueck(muster + pos, ein + i, aus + i, t - i);
  }
}

}  // namespace pwd_innen
