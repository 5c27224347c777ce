// SPDX-License-Identifier: MIT
// What the files of the search for a lost password share: the sizes of the
// probe and the sample, the pairs of the data, a model laid out, the
// working memory of one search, the walk over the pairs, and the functions
// that one file of the search defines and another calls. The method is
// told in finden.cpp, the entry point.
#ifndef PWD_SUCHE_HPP
#define PWD_SUCHE_HPP

#include <array>
#include <cstddef>
#include <cstdint>

#include "maskenring.hpp"
#include "pwd_c.h"
#include "umsetzen.hpp"

namespace pwd_innen {
struct sprachmodell;
}

namespace pwd_innen::suche {

using maskenring::festlegung;
using maskenring::ringplatz;
using maskenring::unendlich;

// The rows that decide the key length and the model: the byte pairs of the
// data's start. The masks of the chosen length come from the pairs of its
// first `stichprobe` bytes; nothing after them is read.
constexpr std::size_t probe = 4096;
constexpr std::size_t stichprobe = PWD_FINDEN_STICHPROBE;

// A context of the data: the window of this many bytes ending at a byte.
// The same window again at the same key position counts once; the probe
// looks this many windows back for one, the whole sample one.
constexpr std::size_t fenster = 8;
constexpr std::size_t rueckblick = 8;
constexpr unsigned tafel_bits = 13;  // 2 * probe places
constexpr unsigned gedaechtnis_bits = 13;
constexpr std::size_t gedaechtnis = std::size_t{4} << gedaechtnis_bits;
// The places of the whole sample's memory where a window is looked for:
// the four of its hash and the four after them. In four places alone, five
// windows of a text that repeats itself that fall on them would put each
// other out in turn and count again at every repetition.
constexpr std::size_t gedaechtnis_weg = 8;
// Prose seldom has a window twice in the probe; where more than one pair in
// this many has, the text repeats itself, and the whole sample counts each
// window and key position once too.
constexpr std::size_t wiederholt_anteil = 4;

// A pair of neighbouring bytes of the data: x before y, y at key position q
// (x at q - 1). A byte that the cipher leaves as it is (a line end in line
// mode, or the line feed assumed before the data) is not masked.
struct paar {
  std::size_t stelle;  // of y in the data
  std::uint32_t q;
  unsigned char x;
  unsigned char y;
  bool x_maskiert;
  bool y_maskiert;
};

// A model laid out: the cost of byte y after byte x at x * 256 + y.
using tafel = std::array<unsigned char, std::size_t{256} * 256>;

// Walks the first `n` bytes of the data as the cipher changed them and
// hands each pair of neighbours to `f`. In line mode each line starts at
// key position 0, and its line end, LF or CR LF, stays as it is.
template <typename tun>
void paare_gehen(const unsigned char* d, std::size_t n, bool zeilen, tun&& f) {
  paar p{0, 0, 0x0A, 0, false, true};
  std::uint32_t q = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char b = d[i];
    const bool ende =
        zeilen && (b == 0x0A || (b == 0x0D && i + 1 < n && d[i + 1] == 0x0A));
    p.stelle = i;
    p.y = b;
    p.y_maskiert = !ende;
    if (ende) {
      p.q = q;
      q = b == 0x0A ? 0 : q;
    } else {
      p.q = q++;
    }
    if (p.x_maskiert || p.y_maskiert) {
      if (!f(p)) {
        return;
      }
    }
    p.x = b;
    p.x_maskiert = !ende;
  }
}

// A function of the inner loops that the compiler puts in place in its
// callers, whatever it estimates: left to itself, clang made a call per
// pair of the whole sample in the WebAssembly build (docs/web.md).
#if defined(_MSC_VER)
#define PWD_AN_ORT __forceinline
#else
#define PWD_AN_ORT inline __attribute__((always_inline))
#endif

// The costs of a pair under the 16 choices of the masks, a at q - 1 and b
// at q in a * 4 + b: four rows and four columns of the table, read once.
PWD_AN_ORT std::array<std::uint16_t, 16> kosten(const tafel& m, const paar& p) {
  std::array<std::size_t, 4> zeile{};
  std::array<std::size_t, 4> spalte{};
  for (std::size_t s = 0; s < 4; ++s) {
    zeile[s] =
        static_cast<std::size_t>(p.x_maskiert ? p.x ^ masken[s] : p.x) * 256;
    spalte[s] = static_cast<std::size_t>(p.y_maskiert ? p.y ^ masken[s] : p.y);
  }
  std::array<std::uint16_t, 16> w{};
  for (std::size_t s = 0; s < 16; ++s) {
    w[s] = m[zeile[s / 4] + spalte[s % 4]];
  }
  return w;
}

// The sum of a pair's position q - 1 in a key of length l.
inline std::size_t fach(std::uint32_t q, std::size_t l) {
  return l == 0 ? 0 : (std::size_t{q} + l - 1) % l;
}

// A window of the sample seen before: its last byte's place, plus one (0
// for none), and the key position of that byte.
struct spur {
  std::uint32_t stelle;
  std::uint32_t q;
};

// The working memory of one search, obtained once, whatever the data's
// size: the model at hand laid out as a table, the pairs of the probe with
// the costs of their 16 choices and the pair before each with the same
// window (and whether many have one), the sums of one key length, the masks
// that a known start fixes for each length, the ring's rows, the windows of the
// whole sample seen.
struct arbeit {
  tafel modell;
  std::array<paar, probe> paare;
  std::array<std::array<std::uint16_t, 16>, probe> werte;
  std::array<std::uint16_t, probe> vorher;
  std::array<std::uint16_t, 2 * probe> letzte;
  std::array<std::array<std::uint32_t, 16>, laenge_max> summen;
  std::array<std::array<std::uint16_t, 16>, laenge_max> summen_kurz;
  std::array<festlegung, laenge_max + 1> fest;
  ringplatz ring;
  std::array<spur, gedaechtnis> gesehen;
  bool wiederholt;
};

struct kandidat {
  std::size_t l = 0;
  std::size_t modell = 0;
  std::int64_t wert = unendlich;
  // The doubt that the other lengths leave.
  double zweifel = 0.0;
};

// --- The pairs and the contexts seen again (paare.cpp) ---------------------

// Lays out model m as a table of 256 x 256 costs.
void auslegen(const pwd_innen::sprachmodell& m, tafel& tabelle);

// Links each of the probe's first `zahl` pairs to the last one before it
// with the same window (a.vorher), and sets a.wiederholt where many have one.
void wiederholungen(arbeit& a, const unsigned char* d, std::size_t zahl);

// Whether the window of pair p was seen before at its key position of a key
// of l bytes; notes it in a.gesehen.
bool schon_gesehen(arbeit& a, const unsigned char* d, const paar& p,
                   std::size_t l);

// The sums of key length l over the probe's pairs into `sums`, a window
// seen again at the same position counted once; for 16 and 32 bits.
template <typename zahl>
void summieren(const arbeit& a, std::size_t zahl_paare, std::size_t l,
               std::array<zahl, 16>* sums);

// --- The known start and the confidence (anfang.cpp) -----------------------

// Whether the known start `b` of the first n bytes fits key length l, with
// the masks that it fixes in `fest`; with a `periode`, b repeats so.
bool passt(const unsigned char* d, std::size_t n, const unsigned char* b,
           bool zeilen, std::size_t l, festlegung& fest,
           std::size_t periode = 0);

// The doubt that a rival dearer by `abstand` eighths of a bit leaves.
double zweifel(std::int64_t abstand);

// How sure, in percent (0 to 99), from the doubt of every rival.
int prozent(double doubt);

// Whether the known start of k bytes decides the key alone; fills `fund`
// then.
bool aus_anfang(const unsigned char* d, std::size_t k, const unsigned char* b,
                bool zeilen, pwd_fund& fund, std::size_t periode = 0,
                bool knapp = false);

// Whether the known start of k bytes, taken as repeating through the n
// bytes of the sample, decides the key; fills `fund` then.
bool anfang_wiederholt(const unsigned char* d, std::size_t n,
                       const unsigned char* b, std::size_t k, bool zeilen,
                       pwd_fund& fund);

// --- The key length and the model (laenge.cpp) -----------------------------

// The charge for a key of l bytes, in eighths of a bit.
std::int64_t strafe(std::size_t l, bool zeilen);

// The key length and model that explain the probe best among the lengths
// that the known start allows; l = 0 where none does.
kandidat laenge_waehlen(arbeit& a, const unsigned char* d, std::size_t n,
                        const unsigned char* b, std::size_t k, bool zeilen);

// --- The entry point (finden.cpp) ------------------------------------------

// Fills `fund` with the password of l bytes whose key string has the
// selectors `wahl`.
void eintragen(pwd_fund& fund, const unsigned char* wahl, std::size_t l,
               int sicherheit, const char* sprache);

}  // namespace pwd_innen::suche

#endif
