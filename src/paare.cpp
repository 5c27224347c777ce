// SPDX-License-Identifier: MIT
// The byte pairs of the data under a model, and the contexts seen again:
// a model laid out as a table of the costs of every pair, and a window of
// the data that comes again at the same key position found and counted
// once, in the probe and in the whole sample.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sprachmodell.hpp"
#include "suche.hpp"

namespace pwd_innen::suche {

namespace {

// Lays the pairs of a stream of `paare` into the table, with `nur_ascii`
// only those of two ASCII bytes.
void paare_legen(const unsigned char* p, bool nur_ascii, tafel& tabelle) {
  for (std::size_t x = 0; x < 256; ++x) {
    const std::size_t n = *p++;
    for (std::size_t k = 0; k < n; ++k, p += 2) {
      if (!nur_ascii || (x < 0x80 && p[0] < 0x80)) {
        tabelle[x * 256 + p[0]] = p[1];
      }
    }
  }
}

}  // namespace

// Lays out a model as a table of 256 x 256 costs.
void auslegen(const pwd_innen::sprachmodell& m, tafel& tabelle) {
  for (std::size_t x = 0; x < 256; ++x) {
    for (std::size_t y = 0; y < 256; ++y) {
      const unsigned summe = unsigned{m.vor[x]} + unsigned{m.allein[y]};
      tabelle[x * 256 + y] =
          static_cast<unsigned char>(summe < 255 ? summe : 255);
    }
  }
  if (m.zwilling != nullptr) {
    paare_legen(m.zwilling, true, tabelle);
  }
  paare_legen(m.paare, false, tabelle);
}

namespace {

// The window of `fenster` bytes of the data that ends at byte i, as one
// number; false where fewer bytes come before it.
bool kontext(const unsigned char* d, std::size_t i, std::uint64_t& w) {
  static_assert(fenster == sizeof w);
  if (i + 1 < fenster) {
    return false;
  }
  std::memcpy(&w, d + i + 1 - fenster, fenster);
  return true;
}

// A number below 2^32 (a position in the sample) as 32 bits, whatever the
// width of size_t: through a 64-bit value, so that the one conversion is
// never one that a 32-bit size_t would make useless.
constexpr std::uint32_t als32(std::uint64_t v) {
  return static_cast<std::uint32_t>(v);
}

// A window's place in a table of 2^bits (at most 32 bits, so that it fits
// any size_t).
std::size_t streuen(std::uint64_t w, unsigned bits) {
  return als32((w * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
}
static_assert(tafel_bits <= 32 && gedaechtnis_bits <= 32);

}  // namespace

// Links each pair of the probe to the last pair before it whose window is
// the same: a table of twice as many places as the probe has pairs, each
// window at its place or the next free one after it, holds them all.
void wiederholungen(arbeit& a, const unsigned char* d, std::size_t zahl) {
  a.letzte.fill(0);
  std::size_t wieder = 0;
  for (std::size_t r = 0; r < zahl; ++r) {
    a.vorher[r] = 0;
    std::uint64_t w = 0;
    if (!kontext(d, a.paare[r].stelle, w)) {
      continue;
    }
    std::size_t h = streuen(w, tafel_bits);
    std::uint64_t frueher = 0;
    while (a.letzte[h] != 0 &&
           !(kontext(d, a.paare[a.letzte[h] - 1].stelle, frueher) &&
             frueher == w)) {
      h = (h + 1) % a.letzte.size();
    }
    a.vorher[r] = a.letzte[h];
    a.letzte[h] = static_cast<std::uint16_t>(r + 1);
    wieder += a.vorher[r] != 0 ? 1U : 0U;
  }
  a.wiederholt = wieder * wiederholt_anteil > zahl;
}

// Whether the window that ends at the sample's byte of pair p was seen
// before at the same key position of a key of l bytes, and that noted:
// `gedaechtnis_weg` places from the four of each window and key position
// on, the one longest unused given up for a new one. Where the sample
// holds few windows, as a text that repeats itself does, every one is kept.
bool schon_gesehen(arbeit& a, const unsigned char* d, const paar& p,
                   std::size_t l) {
  std::uint64_t w = 0;
  if (l == 0 || !kontext(d, p.stelle, w)) {
    return false;
  }
  const std::uint32_t j = als32(p.q % l);
  const std::size_t anfang =
      streuen(w ^ (std::uint64_t{j} << 56U) ^ j, gedaechtnis_bits) * 4;
  std::size_t alt = anfang;
  for (std::size_t k = 0; k < gedaechtnis_weg; ++k) {
    const std::size_t i = (anfang + k) % gedaechtnis;
    spur& platz = a.gesehen[i];
    std::uint64_t frueher = 0;
    if (platz.stelle != 0 && platz.q % l == j &&
        kontext(d, platz.stelle - 1, frueher) && frueher == w) {
      platz.stelle = als32(p.stelle + 1);
      return true;
    }
    alt = platz.stelle < a.gesehen[alt].stelle ? i : alt;
  }
  a.gesehen[alt] = spur{als32(p.stelle + 1), p.q};
  return false;
}

namespace {

// Whether the probe's pair r has the window of a pair before it at the
// same key position of a key of l bytes: it tells nothing new there.
bool doppelt(const arbeit& a, std::size_t r, std::size_t l) {
  if (l == 0) {
    return false;
  }
  const std::size_t j = a.paare[r].q % l;
  std::size_t v = a.vorher[r];
  for (std::size_t k = 0; k < rueckblick && v != 0; ++k) {
    if (a.paare[v - 1].q % l == j) {
      return true;
    }
    v = a.vorher[v - 1];
  }
  return false;
}

}  // namespace

// The sums of key length l over the probe's pairs, into `sums`.
template <typename zahl>
void summieren(const arbeit& a, std::size_t zahl_paare, std::size_t l,
               std::array<zahl, 16>* sums) {
  for (std::size_t j = 0; j < l; ++j) {
    sums[j].fill(0);
  }
  // The position of a pair that follows the one before is the next one;
  // any other's, the first's among them, is reckoned afresh.
  std::size_t j = 0;
  std::uint32_t vorher = 0;
  for (std::size_t r = 0; r < zahl_paare; ++r) {
    const std::uint32_t q = a.paare[r].q;
    if (r > 0 && q == vorher + 1) {
      j = j + 1 == l ? 0 : j + 1;
    } else {
      j = fach(q, l);
    }
    vorher = q;
    if (doppelt(a, r, l)) {
      continue;
    }
    // Copied first, so that the compiler knows the two apart and adds all
    // 16 in a few vector instructions.
    const std::array<std::uint16_t, 16> w = a.werte[r];
    std::array<zahl, 16> s = sums[j];
    for (std::size_t k = 0; k < 16; ++k) {
      s[k] = static_cast<zahl>(s[k] + w[k]);
    }
    sums[j] = s;
  }
}

// The two widths of the sums, which the choice of the key length takes.
template void summieren(const arbeit& a, std::size_t zahl_paare, std::size_t l,
                        std::array<std::uint16_t, 16>* sums);
template void summieren(const arbeit& a, std::size_t zahl_paare, std::size_t l,
                        std::array<std::uint32_t, 16>* sums);

}  // namespace pwd_innen::suche
