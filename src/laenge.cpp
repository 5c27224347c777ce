// SPDX-License-Identifier: MIT
// The choice of the key length and the model from the probe: the general
// models rank every length by its cheapest choice of masks around the
// ring, with a charge for every key position; every model tries the best
// few; the one that fits best wins, with the doubt that the other lengths
// leave.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "maskenring.hpp"
#include "sprachmodell.hpp"
#include "suche.hpp"

namespace pwd_innen::suche {

namespace {

using maskenring::ring_kosten;

// The charge for each key position, in eighths of a bit: a longer key
// explains any data at least as well as a shorter one whose length divides
// it, and must buy its extra positions.
// In line mode a long key's last positions hold the few bytes of the
// longest lines, which a short key would wrap onto its first ones: the
// charge there is the two bits that each position is worth, no more.
constexpr std::int64_t strafe_stelle = 40;
constexpr std::int64_t strafe_stelle_zeilen = 16;

// The lengths that every model tries: the best of the general models'
// ranking, and every length that divides the best of them.
constexpr std::size_t bewerber = 8;

// What a key position is worth when the lengths are weighed for the doubt:
// its two bits, in eighths.
constexpr std::int64_t ehrlich_je_stelle = 16;

}  // namespace

// The charge for a key of l bytes.
std::int64_t strafe(std::size_t l, bool zeilen) {
  return (zeilen ? strafe_stelle_zeilen : strafe_stelle) *
         static_cast<std::int64_t>(l);
}

namespace {

// Takes the probe's pairs; the number of them, and in `l_max` the longest
// key that they can tell anything about.
std::size_t probe_nehmen(arbeit& a, const unsigned char* d, std::size_t n,
                         bool zeilen, std::size_t& l_max) {
  std::size_t zahl = 0;
  l_max = 0;
  paare_gehen(d, n, zeilen, [&](const paar& p) {
    a.paare[zahl++] = p;
    l_max = p.y_maskiert && p.q + 1 > l_max ? p.q + 1 : l_max;
    return zahl < probe;
  });
  l_max = l_max < laenge_max ? l_max : laenge_max;
  wiederholungen(a, d, zahl);
  return zahl;
}

// The costs of every pair's 16 choices under model m, laid out first.
void werte_legen(arbeit& a, std::size_t zahl, std::size_t m) {
  auslegen(pwd_innen::sprachmodelle[m], a.modell);
  for (std::size_t r = 0; r < zahl; ++r) {
    a.werte[r] = kosten(a.modell, a.paare[r]);
  }
}

// The cheapest cost of the probe under key length l, with its charge.
std::int64_t laenge_kosten(arbeit& a, std::size_t zahl, std::size_t l,
                           bool zeilen, const festlegung* f) {
  // Sums of 16 bits hold up to 257 pairs of 255: enough where the pairs
  // fall in turn on every position, not in line mode.
  const bool breit = zeilen || zahl > 256 * l;
  if (breit) {
    summieren(a, zahl, l, a.summen.data());
  } else {
    summieren(a, zahl, l, a.summen_kurz.data());
  }
  const std::int64_t c =
      breit ? ring_kosten(a.summen.data(), l, f, a.ring.vor)
            : ring_kosten(a.summen_kurz.data(), l, f, a.ring.vor);
  return c >= unendlich ? unendlich : c + strafe(l, zeilen);
}

// Whether the model is one of the general ones, which rank every length.
bool allgemein(std::size_t m) {
  return std::strncmp(pwd_innen::sprachmodelle[m].name, "mul-", 4) == 0;
}

// The general models' cost of every length, each with its charge.
using rangliste = std::array<std::int64_t, laenge_max + 1>;

// The lengths that every model tries: the best of the ranking with every
// length that divides it, then the next best, `bewerber` in turn. Their
// number.
std::size_t bewerber_waehlen(const rangliste& rang, std::size_t l_max,
                             const std::array<bool, laenge_max + 1>& zulaessig,
                             std::array<std::size_t, 2 * laenge_max>& liste) {
  std::size_t zahl = 0;
  std::array<bool, laenge_max + 1> gewaehlt{};
  for (std::size_t runde = 0; runde < bewerber; ++runde) {
    std::size_t best = 0;
    for (std::size_t l = 1; l <= l_max; ++l) {
      if (!gewaehlt[l] && rang[l] < unendlich &&
          (best == 0 || rang[l] < rang[best])) {
        best = l;
      }
    }
    if (best == 0) {
      break;
    }
    for (std::size_t t = 1; t <= best; ++t) {
      if (best % t == 0 && !gewaehlt[t] && zulaessig[t] &&
          (runde == 0 || t == best)) {
        gewaehlt[t] = true;
        liste[zahl++] = t;
      }
    }
  }
  return zahl;
}

// The doubt about the length, from the general models' ranking with what
// a key position is worth, two bits: every other length is a rival, a
// multiple of the best only where it fits better than the best's key
// repeated (else it is that key). A key as long as the data explains it as
// well as any longer one, which all are rivals too.
double laengen_zweifel(const rangliste& rang, std::size_t l_max,
                       std::size_t best, bool zeilen) {
  const auto roh = [&](std::size_t l) { return rang[l] - strafe(l, zeilen); };
  const auto ehrlich = [&](std::size_t l) {
    return roh(l) + ehrlich_je_stelle * static_cast<std::int64_t>(l);
  };
  double summe = 0.0;
  for (std::size_t l = 1; l <= l_max; ++l) {
    const bool anders = l % best != 0 || roh(l) < roh(best);
    if (l != best && anders && rang[l] < unendlich) {
      const double mal =
          l == l_max ? static_cast<double>(laenge_max + 1 - l_max) : 1.0;
      summe +=
          mal * zweifel(std::max<std::int64_t>(0, ehrlich(l) - ehrlich(best)));
    }
  }
  return summe;
}

}  // namespace

// The key length and model that explain the probe best, among the lengths
// that the known start allows: the general models rank every length, and
// every model tries the best few of them and every divisor of the best.
kandidat laenge_waehlen(arbeit& a, const unsigned char* d, std::size_t n,
                        const unsigned char* b, std::size_t k, bool zeilen) {
  std::size_t l_max = 0;
  const std::size_t zahl = probe_nehmen(a, d, n, zeilen, l_max);
  std::array<bool, laenge_max + 1> zulaessig{};
  for (std::size_t l = 1; l <= l_max; ++l) {
    zulaessig[l] = k == 0 || passt(d, k, b, zeilen, l, a.fest[l]);
  }
  const auto fest = [&](std::size_t l) { return k > 0 ? &a.fest[l] : nullptr; };
  const std::size_t modelle = std::size(pwd_innen::sprachmodelle);
  rangliste rang{};
  rang.fill(unendlich);
  for (std::size_t m = 0; m < modelle; ++m) {
    if (allgemein(m)) {
      werte_legen(a, zahl, m);
      for (std::size_t l = 1; l <= l_max; ++l) {
        if (zulaessig[l]) {
          rang[l] =
              std::min(rang[l], laenge_kosten(a, zahl, l, zeilen, fest(l)));
        }
      }
    }
  }
  std::array<std::size_t, 2 * laenge_max> liste{};
  const std::size_t zahl_bewerber =
      bewerber_waehlen(rang, l_max, zulaessig, liste);
  kandidat best;
  for (std::size_t m = 0; m < modelle; ++m) {
    werte_legen(a, zahl, m);
    for (std::size_t i = 0; i < zahl_bewerber; ++i) {
      const std::size_t l = liste[i];
      const std::int64_t wert = laenge_kosten(a, zahl, l, zeilen, fest(l));
      if (wert < best.wert) {
        best = kandidat{l, m, wert, 0.0};
      }
    }
  }
  if (best.l != 0) {
    best.zweifel = laengen_zweifel(rang, l_max, best.l, zeilen);
  }
  return best;
}

}  // namespace pwd_innen::suche
