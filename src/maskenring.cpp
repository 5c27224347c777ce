// SPDX-License-Identifier: MIT
// The ring of key positions, cut open at position 0 for each of its four
// masks and closed back to it: forward and backward rows of the cheapest
// costs, the choice read back from the forward one, and the best cost of
// every position and mask from both.
#include "maskenring.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace pwd_innen::maskenring {

namespace {

// Whether mask s may stand at position j, the masks in `fest` kept.
bool erlaubt(const festlegung* fest, std::size_t j, std::size_t s) {
  return fest == nullptr || (*fest)[j] < 0 ||
         static_cast<std::size_t>((*fest)[j]) == s;
}

// The ring of l key positions cut open at position 0, which holds mask a0;
// sums[j] holds W_j (a * 4 + b: a at j, b at j + 1 mod l). vor[j][x] is the
// cheapest cost of the edges before position j with mask x there, and
// herkunft[j][x] the mask before it on that way (herkunft[0][0]: the mask
// at l - 1 on the cheapest way round). Returns the cheapest cost of the
// whole ring, closed back to a0.
template <typename zahl>
std::int64_t vorwaerts(const std::array<zahl, 16>* sums, std::size_t l,
                       const festlegung* fest, std::size_t a0, stellen& vor,
                       herkuenfte* herkunft) {
  vor[0].fill(unendlich);
  vor[0][a0] = 0;
  for (std::size_t j = 1; j < l; ++j) {
    for (std::size_t y = 0; y < 4; ++y) {
      std::int64_t m = unendlich;
      unsigned char h = 0;
      for (std::size_t x = 0; x < 4 && erlaubt(fest, j, y); ++x) {
        const std::int64_t c = vor[j - 1][x] + sums[j - 1][x * 4 + y];
        if (c < m) {
          m = c;
          h = static_cast<unsigned char>(x);
        }
      }
      vor[j][y] = m;
      if (herkunft != nullptr) {
        (*herkunft)[j][y] = h;
      }
    }
  }
  std::int64_t gesamt = unendlich;
  for (std::size_t x = 0; x < 4; ++x) {
    const std::int64_t c = vor[l - 1][x] + sums[l - 1][x * 4 + a0];
    if (c < gesamt) {
      gesamt = c;
      if (herkunft != nullptr) {
        (*herkunft)[0][0] = static_cast<unsigned char>(x);
      }
    }
  }
  return gesamt;
}

// The same from the other end: rueck[j][x] is the cheapest cost of the
// edges from position j on, with mask x there, back to a0 at position 0.
void rueckwaerts(const std::array<std::uint32_t, 16>* sums, std::size_t l,
                 const festlegung* fest, std::size_t a0, stellen& rueck) {
  for (std::size_t x = 0; x < 4; ++x) {
    rueck[l - 1][x] = erlaubt(fest, l - 1, x)
                          ? std::int64_t{sums[l - 1][x * 4 + a0]}
                          : unendlich;
  }
  for (std::size_t j = l - 1; j-- > 0;) {
    for (std::size_t x = 0; x < 4; ++x) {
      std::int64_t m = unendlich;
      for (std::size_t y = 0; y < 4 && erlaubt(fest, j, x); ++y) {
        const std::int64_t c = rueck[j + 1][y] + sums[j][x * 4 + y];
        m = c < m ? c : m;
      }
      rueck[j][x] = m;
    }
  }
}

// How much dearer than the cheapest the cheapest choice with another mask
// at each position is, from the best of every position and mask.
void abstaende(const stellen& marginal, std::size_t l, ringwahl& r) {
  for (std::size_t j = 0; j < l; ++j) {
    std::int64_t zweit = unendlich;
    for (std::size_t x = 0; x < 4; ++x) {
      if (x != r.wahl[j] && marginal[j][x] < zweit) {
        zweit = marginal[j][x];
      }
    }
    r.abstand[j] = zweit >= unendlich ? unendlich : zweit - r.kosten;
  }
}

}  // namespace

// The cheapest cost around the ring: what decides the key length, for
// every length and model.
template <typename zahl>
std::int64_t ring_kosten(const std::array<zahl, 16>* sums, std::size_t l,
                         const festlegung* fest, stellen& vor) {
  std::int64_t best = unendlich;
  for (std::size_t a0 = 0; a0 < 4; ++a0) {
    if (erlaubt(fest, 0, a0)) {
      const std::int64_t c = vorwaerts(sums, l, fest, a0, vor, nullptr);
      best = c < best ? c : best;
    }
  }
  return best;
}

// The cheapest choice of all masks around the ring, exactly.
void ring(const std::array<std::uint32_t, 16>* sums, std::size_t l,
          const festlegung* fest, ringplatz& p, ringwahl& r) {
  std::size_t best_start = 0;
  for (std::size_t j = 0; j < l; ++j) {
    p.marginal[j].fill(unendlich);
  }
  for (std::size_t a0 = 0; a0 < 4; ++a0) {
    if (!erlaubt(fest, 0, a0)) {
      continue;
    }
    const std::int64_t c = vorwaerts(sums, l, fest, a0, p.vor, &p.herkunft);
    if (c < r.kosten) {
      r.kosten = c;
      best_start = a0;
      p.best_herkunft = p.herkunft;
    }
    rueckwaerts(sums, l, fest, a0, p.rueck);
    for (std::size_t j = 0; j < l; ++j) {
      for (std::size_t x = 0; x < 4; ++x) {
        const std::int64_t m = p.vor[j][x] + p.rueck[j][x];
        p.marginal[j][x] = m < p.marginal[j][x] ? m : p.marginal[j][x];
      }
    }
  }
  if (r.kosten >= unendlich) {
    return;
  }
  r.wahl[0] = static_cast<unsigned char>(best_start);
  unsigned char s = p.best_herkunft[0][0];
  for (std::size_t j = l - 1; j > 0; --j) {
    r.wahl[j] = s;
    s = p.best_herkunft[j][s];
  }
  abstaende(p.marginal, l, r);
}

template std::int64_t ring_kosten(const std::array<std::uint16_t, 16>*,
                                  std::size_t, const festlegung*, stellen&);
template std::int64_t ring_kosten(const std::array<std::uint32_t, 16>*,
                                  std::size_t, const festlegung*, stellen&);

}  // namespace pwd_innen::maskenring
