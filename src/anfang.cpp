// SPDX-License-Identifier: MIT
// The known start and the confidence: whether a known start of the text
// fits a key length and which masks it fixes, a known start that decides
// the key alone (and one that repeats), and how a rival's distance under
// the model turns into doubt and the doubt into percent.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "suche.hpp"

namespace pwd_innen::suche {

namespace {

// How the distance of a choice, in eighths of a bit under the model, turns
// into doubt: a rival dearer by d eighths is as likely as 2^(-d / (8 s))
// against the choice, with s this many sixteenths. The models were not
// made from the text at hand and are surer than they should be.
constexpr std::int64_t streuung = 32;

// The doubt below which the data leave none: 99 %.
constexpr double kaum = 0.0005;

// A known start that leaves this many bytes beyond the key's positions,
// all of them agreeing, settles the key length on its own.
constexpr std::size_t bestaetigt = 16;

}  // namespace

// Whether the known start `b` of the first n bytes fits key length l, and
// the masks that it fixes then.
bool passt(const unsigned char* d, std::size_t n, const unsigned char* b,
           bool zeilen, std::size_t l, festlegung& fest, std::size_t periode) {
  fest.fill(-1);
  bool gut = true;
  paare_gehen(d, n, zeilen, [&](const paar& p) {
    const unsigned char klar = b[periode == 0 ? p.stelle : p.stelle % periode];
    if (!p.y_maskiert) {
      gut = klar == p.y;
      return gut;
    }
    const auto maske = static_cast<unsigned char>(p.y ^ klar);
    std::int8_t s = -1;
    for (std::size_t k = 0; k < 4; ++k) {
      if (masken[k] == maske) {
        s = static_cast<std::int8_t>(k);
      }
    }
    std::int8_t& f = fest[p.q % l];
    gut = s >= 0 && (f < 0 || f == s);
    f = s;
    return gut;
  });
  return gut;
}

namespace {

// 2 to the power x, computed here rather than by the math library, which
// the programs would otherwise load at every start for this alone: the
// whole part as the exponent of a double, the rest by the series of
// e^(r ln 2), within a few units of the last place; 0 below 2^-1022.
double zwei_hoch(double x) {
  if (x < -1022.0) {
    return 0.0;
  }
  x = x > 1023.0 ? 1023.0 : x;
  auto ganz = static_cast<std::int64_t>(x);
  ganz -= static_cast<double>(ganz) > x ? 1 : 0;
  const double t = (x - static_cast<double>(ganz)) * 0.6931471805599453;
  double summe = 1.0;
  double glied = 1.0;
  for (int k = 1; k <= 18; ++k) {
    glied *= t / k;
    summe += glied;
  }
  const auto exponent = static_cast<std::uint64_t>(ganz + 1023) << 52U;
  return summe * std::bit_cast<double>(exponent);
}

}  // namespace

// The doubt that a rival dearer by `abstand` eighths of a bit leaves.
double zweifel(std::int64_t abstand) {
  if (abstand >= unendlich) {
    return 0.0;
  }
  return zwei_hoch(-static_cast<double>(abstand) * 2.0 /
                   static_cast<double>(streuung));
}

// How sure, in percent, from the doubt of every rival: never 100, which a
// known start alone proves.
int prozent(double doubt) {
  const double p = 100.0 * (1.0 - doubt);
  if (doubt <= kaum) {
    return 99;
  }
  return p >= 98.0 ? 98 : p <= 0.0 ? 0 : static_cast<int>(p);
}

namespace {

// How sure a known start is of a key of l bytes with `mehr` bytes to spare:
// proven with `bestaetigt` of them and as many as the key has positions
// (sure only, where it is read line by line or taken as repeating), else no
// surer than a longer key's chance to agree with them all.
int anfang_sicherheit(std::size_t l, std::size_t mehr, bool nur_sicher) {
  if (mehr < bestaetigt) {
    return prozent(static_cast<double>(laenge_max - l) *
                   zwei_hoch(-2.0 * static_cast<double>(mehr)));
  }
  return mehr >= l && !nur_sicher ? 100 : 99;
}

}  // namespace

// A known start that covers a length's positions with `bestaetigt` bytes
// to spare decides it alone: the shortest such wins. Whether one did. With
// `knapp`, as few spare bytes as the length has do, where nothing else
// decided: a longer key agrees with them by chance, one in four for each,
// and the confidence says so. With a `periode`, the known start is taken as
// the text's first bytes repeating every so many bytes through the first k
// bytes of the data; what fits then is sure, not proven.
bool aus_anfang(const unsigned char* d, std::size_t k, const unsigned char* b,
                bool zeilen, pwd_fund& fund, std::size_t periode, bool knapp) {
  std::size_t bytes = 0;
  paare_gehen(d, k, zeilen, [&](const paar& p) {
    bytes += p.y_maskiert ? 1U : 0U;
    return true;
  });
  festlegung fest{};
  std::array<unsigned char, laenge_max> wahl{};
  for (std::size_t l = 1; l <= laenge_max && l <= k; ++l) {
    if (!passt(d, k, b, zeilen, l, fest, periode)) {
      continue;
    }
    std::size_t gedeckt = 0;
    for (std::size_t j = 0; j < l; ++j) {
      gedeckt += fest[j] >= 0 ? 1U : 0U;
      wahl[j] = static_cast<unsigned char>(fest[j] >= 0 ? fest[j] : 0);
    }
    const std::size_t mehr = bytes - gedeckt;
    if (gedeckt == l && (mehr >= bestaetigt || (knapp && mehr >= l))) {
      eintragen(fund, wahl.data(), l,
                anfang_sicherheit(l, mehr, zeilen || periode != 0), "");
      return true;
    }
  }
  return false;
}

// A known start too short to decide alone may be one block of data that
// repeats, or hold such blocks: taken as repeating with its own shortest
// period (that `bestaetigt` of its bytes confirm), or else with its
// length, through the whole sample, it decides where every byte after it
// fits and covers the key. Whether it did.
bool anfang_wiederholt(const unsigned char* d, std::size_t n,
                       const unsigned char* b, std::size_t k, bool zeilen,
                       pwd_fund& fund) {
  if (zeilen || n < k + bestaetigt) {
    return false;
  }
  std::size_t eigen = k;
  for (std::size_t p = 1; p + bestaetigt <= k && k <= probe; ++p) {
    if (std::memcmp(b, b + p, k - p) == 0) {
      eigen = p;
      break;
    }
  }
  return aus_anfang(d, n, b, zeilen, fund, eigen) ||
         (eigen != k && aus_anfang(d, n, b, zeilen, fund, k));
}

}  // namespace pwd_innen::suche
