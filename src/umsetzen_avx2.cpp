// SPDX-License-Identifier: MIT
// The laying of the mask pattern and the transform, with 32-byte vectors.
// This file alone is compiled for AVX2, and the chooser calls it only on
// processors that have it. Everything it defines stays private to it, and
// it instantiates no template of the standard library: an inline function
// of a shared header, compiled here for AVX2, could be taken for the whole
// program by the linker.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "umsetzen.hpp"

// A function that the compiler keeps out of its callers.
#if defined(_MSC_VER)
#define PWD_FUER_SICH __declspec(noinline)
#else
#define PWD_FUER_SICH __attribute__((noinline))
#endif

#if defined(PWD_FEHLER_NAHT)
#include "naht_haken.hpp"
#endif

namespace pwd_innen {

namespace {

// The width of a vector, in bytes.
constexpr std::size_t breite = sizeof(__m256i);
static_assert(breite <= vektor_max);

// From this size on, a text that goes into another buffer is written past
// the caches: it would not fit them anyway, and the target's lines then need
// not be read before they are written.
constexpr std::size_t strom_ab = std::size_t{8} << 20U;

// Tells a test build which way a step takes; nothing in any other build.
void melden([[maybe_unused]] weg w) noexcept {
#if defined(PWD_FEHLER_NAHT)
  pwd_naht_weg(w);
#endif
}

__m256i lade(const void* p) noexcept {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

// Text and masks of the 32 bytes at offset j, changed.
__m256i vektor(const unsigned char* m, const char* ein,
               std::size_t j) noexcept {
  return _mm256_xor_si256(lade(ein + j), lade(m + j));
}

// Stores the vector w at offset j of aus, past the caches with `strom`.
template <bool strom>
void speichern(char* aus, std::size_t j, __m256i w) noexcept {
  auto* ziel = reinterpret_cast<__m256i*>(aus + j);
  if constexpr (strom) {
    _mm256_stream_si256(ziel, w);
  } else {
    _mm256_storeu_si256(ziel, w);
  }
}

// The n bytes (1 to 31) at `ein` into `aus` with the masks from `m` on: two
// words of the widest size that fits, the second ending with the text,
// both read before either is written.
template <typename wort>
void paar(const unsigned char* m, const char* ein, char* aus,
          std::size_t n) noexcept {
  wort a{};
  wort b{};
  wort ma{};
  wort mb{};
  std::memcpy(&a, ein, sizeof(a));
  std::memcpy(&b, ein + n - sizeof(b), sizeof(b));
  std::memcpy(&ma, m, sizeof(ma));
  std::memcpy(&mb, m + n - sizeof(mb), sizeof(mb));
  a ^= ma;
  b ^= mb;
  std::memcpy(aus, &a, sizeof(a));
  std::memcpy(aus + n - sizeof(b), &b, sizeof(b));
}

void wenige(const unsigned char* m, const char* ein, char* aus,
            std::size_t n) noexcept {
  if (n >= 16) {
    const __m128i a =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ein)),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(m)));
    const __m128i b = _mm_xor_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(ein + n - 16)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + n - 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(aus), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(aus + n - 16), b);
  } else if (n >= 8) {
    paar<std::uint64_t>(m, ein, aus, n);
  } else if (n >= 4) {
    paar<std::uint32_t>(m, ein, aus, n);
  } else if (n >= 2) {
    paar<std::uint16_t>(m, ein, aus, n);
  } else if (n == 1) {
    aus[0] = static_cast<char>(ein[0] ^ static_cast<char>(m[0]));
  }
}

// The n bytes (32 to 256) at `ein` into `aus` with the masks from `m` on:
// up to eight vectors, the last one ending with the text, all read before
// any is written.
template <bool strom>
void gruppe(const unsigned char* m, const char* ein, char* aus,
            std::size_t n) noexcept {
  const std::size_t ganze = (n - 1) / breite;  // before the last: 0 to 7
  __m256i w[gruppe_laenge / breite - 1] = {};
#pragma GCC unroll 8
  for (std::size_t j = 0; j < gruppe_laenge / breite - 1; ++j) {
    if (j < ganze) {
      w[j] = vektor(m, ein, j * breite);
    }
  }
  const __m256i letzt = vektor(m, ein, n - breite);
#pragma GCC unroll 8
  for (std::size_t j = 0; j < gruppe_laenge / breite - 1; ++j) {
    if (j < ganze) {
      speichern<strom>(aus, j * breite, w[j]);
    }
  }
  speichern<strom>(aus, n - breite, letzt);
}

// Row l (below 32) holds j mod l for every j below 64, and of the second
// table l - 1 - (j mod l): the position of byte j in a key string of l bytes
// and the place it comes from when the string is read backwards.
constexpr std::size_t reihe = 2 * breite;
struct tafel {
  unsigned char z[breite][reihe];
};

constexpr tafel tafel_bauen(bool rueckwaerts) {
  tafel r{};
  for (std::size_t l = 1; l < breite; ++l) {
    for (std::size_t j = 0; j < reihe; ++j) {
      r.z[l][j] =
          static_cast<unsigned char>(rueckwaerts ? l - 1 - (j % l) : j % l);
    }
  }
  return r;
}

constexpr tafel reste = tafel_bauen(false);
constexpr tafel rueckwaerts_reste = tafel_bauen(true);

// The whole periods among the t bytes from pattern position `pos` on, for a
// key string whose masks repeat after p vectors (p * 32 is a whole number
// of key strings): the p mask vectors of a period stay in registers, so each
// vector of text costs one load and one store, as in a copy, and the
// position is the same after every period. Returns the bytes done.
template <std::size_t p, bool strom>
std::size_t perioden(const unsigned char* muster, std::size_t l,
                     std::size_t pos, const char* ein, char* aus,
                     std::size_t t) noexcept {
  constexpr std::size_t schritt = p * breite;
  static_assert(breite - 1 + schritt <= muster_laenge);
  if (t < schritt) {
    return 0;
  }
  // The pattern of a key string shorter than a vector reaches a whole
  // period beyond any position below l (see umsetzen.hpp), so its mask
  // vectors are loaded without a chain of positions, one from the other.
  __m256i m[p] = {};
#pragma GCC unroll 16
  for (std::size_t j = 0; j < p; ++j) {
    m[j] = lade(muster + pos);
    pos += breite;
    pos = l >= breite && pos >= l ? pos - l : pos;
  }
  std::size_t k = 0;
  for (; t - k >= schritt; k += schritt) {
#pragma GCC unroll 16
    for (std::size_t j = 0; j < p; ++j) {
      speichern<strom>(aus + k, j * breite,
                       _mm256_xor_si256(lade(ein + k + (j * breite)), m[j]));
    }
  }
  return k;
}

// The periods of a key string of l bytes, if its masks repeat after so few
// vectors that they fit the registers: after l / gcd(l, 32).
template <bool strom>
std::size_t in_registern(const unsigned char* muster, std::size_t l,
                         std::size_t pos, const char* ein, char* aus,
                         std::size_t t) noexcept {
  unsigned zweier = 0;
  while (zweier < 5U && ((l >> zweier) & 1U) == 0) {
    ++zweier;
  }
  switch (l >> zweier) {
    case 1:
      return perioden<1, strom>(muster, l, pos, ein, aus, t);
    case 2:
      return perioden<2, strom>(muster, l, pos, ein, aus, t);
    case 3:
      return perioden<3, strom>(muster, l, pos, ein, aus, t);
    case 4:
      return perioden<4, strom>(muster, l, pos, ein, aus, t);
    case 5:
      return perioden<5, strom>(muster, l, pos, ein, aus, t);
    case 6:
      return perioden<6, strom>(muster, l, pos, ein, aus, t);
    case 7:
      return perioden<7, strom>(muster, l, pos, ein, aus, t);
    case 9:
      return perioden<9, strom>(muster, l, pos, ein, aus, t);
    case 11:
      return perioden<11, strom>(muster, l, pos, ein, aus, t);
    case 13:
      return perioden<13, strom>(muster, l, pos, ein, aus, t);
    default:
      return 0;
  }
}

// The 32 bytes that begin s bytes into the 64 of a and b.
template <int s>
__m256i ausschnitt(__m256i a, __m256i b) noexcept {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(a, b, 0x21), a, s);
}

// Whole groups from pattern position `pos` on, for a key string whose masks
// move on by s bytes (1 to 15) from one group to the next: the masks of a
// group are those of the group before, s bytes further on. Half of its
// eight mask vectors come from the registers, moved on by a permute and a
// byte shift, and half are loaded: that shares the work between the vector
// unit and the loads (the row binaer/16384/255 of docs/messungen.md).
// Moves `pos` on and returns the bytes done.
template <int s, bool strom>
std::size_t verschobene_gruppen(const unsigned char* muster, std::size_t l,
                                std::size_t& pos, const char* ein, char* aus,
                                std::size_t t) noexcept {
  constexpr std::size_t anzahl = gruppe_laenge / breite;
  __m256i m[anzahl] = {};
#pragma GCC unroll 8
  for (std::size_t j = 0; j < anzahl; ++j) {
    m[j] = lade(muster + pos + (j * breite));
  }
  std::size_t k = 0;
  for (; t - k >= gruppe_laenge; k += gruppe_laenge) {
#pragma GCC unroll 8
    for (std::size_t j = 0; j < anzahl; ++j) {
      speichern<strom>(aus + k, j * breite,
                       _mm256_xor_si256(lade(ein + k + (j * breite)), m[j]));
    }
    pos += s;
    pos = pos >= l ? pos - l : pos;
#pragma GCC unroll 8
    for (std::size_t j = 0; j < anzahl / 2; ++j) {
      m[j] = ausschnitt<s>(m[j], m[j + 1]);
    }
#pragma GCC unroll 8
    for (std::size_t j = anzahl / 2; j < anzahl; ++j) {
      m[j] = lade(muster + pos + j * breite);
    }
  }
  return k;
}

// The groups of a key string whose masks move on by fewer bytes than half a
// vector from one group to the next (`schritt`, 256 mod l): those of 241 to
// 255 bytes, 121 to 127, and a few shorter ones.
template <bool strom>
std::size_t verschoben(const unsigned char* muster, std::size_t l,
                       std::size_t schritt, std::size_t& pos, const char* ein,
                       char* aus, std::size_t t) noexcept {
  if (t < 2 * gruppe_laenge) {
    return 0;
  }
  switch (schritt) {
    case 1:
      return verschobene_gruppen<1, strom>(muster, l, pos, ein, aus, t);
    case 2:
      return verschobene_gruppen<2, strom>(muster, l, pos, ein, aus, t);
    case 3:
      return verschobene_gruppen<3, strom>(muster, l, pos, ein, aus, t);
    case 4:
      return verschobene_gruppen<4, strom>(muster, l, pos, ein, aus, t);
    case 5:
      return verschobene_gruppen<5, strom>(muster, l, pos, ein, aus, t);
    case 6:
      return verschobene_gruppen<6, strom>(muster, l, pos, ein, aus, t);
    case 7:
      return verschobene_gruppen<7, strom>(muster, l, pos, ein, aus, t);
    case 8:
      return verschobene_gruppen<8, strom>(muster, l, pos, ein, aus, t);
    case 9:
      return verschobene_gruppen<9, strom>(muster, l, pos, ein, aus, t);
    case 10:
      return verschobene_gruppen<10, strom>(muster, l, pos, ein, aus, t);
    case 11:
      return verschobene_gruppen<11, strom>(muster, l, pos, ein, aus, t);
    case 12:
      return verschobene_gruppen<12, strom>(muster, l, pos, ein, aus, t);
    case 13:
      return verschobene_gruppen<13, strom>(muster, l, pos, ein, aus, t);
    case 14:
      return verschobene_gruppen<14, strom>(muster, l, pos, ein, aus, t);
    case 15:
      return verschobene_gruppen<15, strom>(muster, l, pos, ein, aus, t);
    default:
      return 0;
  }
}

// How far the masks move on from one group to the next, gruppe_laenge mod
// l, for every l: a stream in pieces asks at every piece, and a division
// would cost more than the rest of the preparation.
struct schritt_tafel {
  unsigned char s[laenge_max + 1];
};

constexpr schritt_tafel schritte_bauen() {
  schritt_tafel r{};
  for (std::size_t l = 1; l <= laenge_max; ++l) {
    r.s[l] = static_cast<unsigned char>(gruppe_laenge % l);
  }
  return r;
}

constexpr schritt_tafel schritte = schritte_bauen();

// The t bytes from pattern position `pos` on: whole periods in registers
// where they fit, else a group of 256 bytes at a time; then what is left.
template <bool strom>
void gruppen(const unsigned char* muster, std::size_t l, std::size_t pos,
             const char* ein, char* aus, std::size_t t) noexcept {
  std::size_t k = in_registern<strom>(muster, l, pos, ein, aus, t);
  if (k != 0) {
    melden(weg::in_registern);
  }
  const std::size_t schritt = schritte.s[l];
  const std::size_t v =
      verschoben<strom>(muster, l, schritt, pos, ein + k, aus + k, t - k);
  if (v != 0) {
    melden(weg::verschoben);
  }
  k += v;
  for (; t - k >= gruppe_laenge; k += gruppe_laenge) {
#pragma GCC unroll 8
    for (std::size_t j = 0; j < gruppe_laenge; j += breite) {
      speichern<strom>(aus + k, j, vektor(muster + pos, ein + k, j));
    }
    pos += schritt;
    pos = pos >= l ? pos - l : pos;
  }
  // The last vector of what is left may be unaligned: it is stored
  // through the caches.
  if (t - k >= breite) {
    gruppe<false>(muster + pos, ein + k, aus + k, t - k);
  } else {
    wenige(muster + pos, ein + k, aus + k, t - k);
  }
}

// The masks that the two low bits of the 32 key bytes in w pick.
__m256i masken_von(__m256i w) noexcept {
  const __m128i vier =
      _mm_setr_epi8(static_cast<char>(masken[0]), static_cast<char>(masken[1]),
                    static_cast<char>(masken[2]), static_cast<char>(masken[3]),
                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(vier),
                             _mm256_and_si256(w, _mm256_set1_epi8(3)));
}

// The 32 bytes at p in the opposite order: the halves loaded the other way
// round, then each turned about in its lane.
__m256i umgekehrt_geladen(const char* p) noexcept {
  const __m256i spiegel =
      _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15,
                       14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m256i w = _mm256_inserti128_si256(
      _mm256_castsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 1);
  return _mm256_shuffle_epi8(w, spiegel);
}

// A key string shorter than a vector: its masks stay in two registers, and
// each 32 bytes of the pattern pick theirs from them by the places they come
// from, a row of a table from the position where the 32 bytes begin, which
// moves on by 32 mod l from one vector to the next.
// Kept out of the longer key strings' path, which then needs no stack frame.
PWD_FUER_SICH
unsigned char* kurz_legen(unsigned char* platz, const char* von, std::size_t l,
                          std::size_t versatz, bool rueckwaerts,
                          std::size_t bis) noexcept {
  melden(weg::legen_kurz);
  char roh[breite] = {};
  std::memcpy(roh, von, l);
  const __m256i m = masken_von(lade(roh));
  const __m256i vorn = _mm256_permute2x128_si256(m, m, 0x00);
  const __m256i hinten = _mm256_permute2x128_si256(m, m, 0x11);
  const __m256i halb = _mm256_set1_epi8(breite / 2 - 1);
  const unsigned char* const stellen =
      (rueckwaerts ? rueckwaerts_reste : reste).z[l];
  unsigned char* const muster = platz + versatz;
  const std::size_t schub = reste.z[l][breite];  // 32 mod l
  std::size_t o = versatz;
  for (std::size_t p = 0; p < bis; p += breite) {
    const __m256i q = lade(stellen + o);
    const __m256i w = _mm256_blendv_epi8(_mm256_shuffle_epi8(vorn, q),
                                         _mm256_shuffle_epi8(hinten, q),
                                         _mm256_cmpgt_epi8(q, halb));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(muster + p), w);
    o += schub;
    o = o >= l ? o - l : o;
  }
  return muster;
}

}  // namespace

unsigned char* legen_avx2(unsigned char* platz, const char* von, std::size_t l,
                          std::size_t versatz, bool rueckwaerts,
                          std::size_t bis) noexcept {
  if (l < breite) {
    return kurz_legen(platz, von, l, versatz, rueckwaerts, bis);
  }
  melden(weg::legen_lang);
  // The masks of S, 32 at a time, the last piece overlapping the one before
  // it; each piece is stored wherever it repeats up to the pattern's end,
  // from the registers that hold it. The first place of a piece lies within
  // the room, wherever the pattern ends.
  const std::size_t ende = versatz + bis;
  const std::size_t letzt = l - breite;
  const auto ablegen = [platz, l, ende](std::size_t i, __m256i m) noexcept {
    for (std::size_t c = i;;) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(platz + c), m);
      c += l;
      if (c >= ende) {
        return;
      }
    }
  };
  // One loop for each direction: `lesen` gives the 32 bytes of S from i on.
  const auto alle = [letzt, &ablegen](auto lesen) noexcept {
    for (std::size_t i = 0; i < letzt; i += breite) {
      ablegen(i, masken_von(lesen(i)));
    }
    ablegen(letzt, masken_von(lesen(letzt)));
  };
  if (rueckwaerts) {
    alle([von, letzt](std::size_t i) noexcept {
      return umgekehrt_geladen(von + (letzt - i));
    });
  } else {
    alle([von](std::size_t i) noexcept { return lade(von + i); });
  }
  return platz + versatz;
}

namespace {

// More than a group: kept out of the short paths, whose calls then save and
// restore no registers.
PWD_FUER_SICH
void lang(const unsigned char* muster, std::size_t l, std::size_t start,
          const char* ein, char* aus, std::size_t t) noexcept {
  if (ein == aus || t < strom_ab) {
    // A stream changed in pieces goes on behind this one: the first lines
    // of the next piece are asked for now, so that it need not wait for
    // them while the processor's own prefetching starts again on a new
    // page. A prefetch never faults, and the addresses are never read.
    // Two lines, as more cost more than they gained (docs/messungen.md).
    const std::uintptr_t danach = reinterpret_cast<std::uintptr_t>(ein) + t;
    for (std::uintptr_t z = danach; z < danach + 2 * block_laenge;
         z += block_laenge) {
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      _mm_prefetch(reinterpret_cast<const char*>(z), _MM_HINT_T0);
    }
    gruppen<false>(muster, l, start, ein, aus, t);
  } else {
    // Streamed stores want a 32-byte aligned target: the bytes before the
    // first such address go on their own.
    melden(weg::gestroemt);
    const std::size_t vorlauf =
        (breite - reinterpret_cast<std::uintptr_t>(aus) % breite) % breite;
    wenige(muster + start, ein, aus, vorlauf);
    gruppen<true>(muster, l, (start + vorlauf) % l, ein + vorlauf,
                  aus + vorlauf, t - vorlauf);
    _mm_sfence();
  }
}

}  // namespace

void umsetzen_avx2(const unsigned char* muster, std::size_t l,
                   std::size_t start, const char* ein, char* aus,
                   std::size_t t) noexcept {
  if (t < breite) {
    wenige(muster + start, ein, aus, t);
  } else if (t <= gruppe_laenge) {
    gruppe<false>(muster + start, ein, aus, t);
  } else {
    lang(muster, l, start, ein, aus, t);
  }
}

}  // namespace pwd_innen
