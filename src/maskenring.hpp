// SPDX-License-Identifier: MIT
// The ring of key positions: the cheapest choice of the masks of all l
// positions of a key at once, by dynamic programming around the ring, where
// sums[j] holds W_j, the costs of the 16 choices (a * 4 + b: mask a at
// position j, b at j + 1 mod l) of the byte pairs that fall there. Used by
// the search for a lost password (laenge.cpp, finden.cpp) alone.
#ifndef PWD_MASKENRING_HPP
#define PWD_MASKENRING_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "umsetzen.hpp"

namespace pwd_innen::maskenring {

constexpr std::int64_t unendlich = std::numeric_limits<std::int64_t>::max() / 4;

// Masks fixed by a known start: -1 where it says nothing.
using festlegung = std::array<std::int8_t, laenge_max>;

// Costs of the four masks at every key position.
using stellen = std::array<std::array<std::int64_t, 4>, laenge_max>;
using herkuenfte = std::array<std::array<unsigned char, 4>, laenge_max>;

// What the ring gives for the chosen key length: its cost, the choice of
// every mask, and for every position how much dearer the cheapest choice
// with another mask there is.
struct ringwahl {
  std::int64_t kosten = unendlich;
  std::array<unsigned char, laenge_max> wahl{};
  std::array<std::int64_t, laenge_max> abstand{};
};

// The ring's working rows.
struct ringplatz {
  stellen vor;
  stellen rueck;
  stellen marginal;
  herkuenfte herkunft;
  herkuenfte best_herkunft;
};

// The cheapest cost around the ring of l positions, the masks in `fest`
// kept (null: none): what decides the key length, for every length and
// model. Sums of 16 or of 32 bits.
template <typename zahl>
std::int64_t ring_kosten(const std::array<zahl, 16>* sums, std::size_t l,
                         const festlegung* fest, stellen& vor);

// The cheapest choice of all masks around the ring, exactly, into `r`, with
// how much dearer another mask at each position is; r.kosten stays
// `unendlich` where `fest` allows no choice.
void ring(const std::array<std::uint32_t, 16>* sums, std::size_t l,
          const festlegung* fest, ringplatz& p, ringwahl& r);

}  // namespace pwd_innen::maskenring

#endif
