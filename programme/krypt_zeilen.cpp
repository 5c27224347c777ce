// SPDX-License-Identifier: MIT
// pwdkrypt --zeilen: every line changed as a string of its own, from the
// start of the key string, its line end (LF or CR LF) kept; a line whose
// result could not be read back line by line stops the run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "krypt.hpp"
#include "meldung.hpp"
#include "ring.hpp"

namespace krypt {

namespace {

using meldung::zahl;

// With --zeilen every line is changed as a string of its own, from the
// start of the key string, and its line end (LF or CR LF) is kept. A line
// is held whole in this buffer until its end is seen, so that a refused
// line leaves nothing of itself behind; a longer one passes through in
// pieces, memory staying the same.
alignas(64) std::array<char, 2 * block_groesse> zeilen_puffer;

// The longest line that the C-string form can give back.
constexpr std::uint64_t zeile_max = 0x7FFFFFFF;

// Checks the bytes of a line at `stelle` in the line, changes them in place
// and checks the result: why the line cannot be changed so that it reads
// back line by line, or null.
const char* stueck_aendern(const pwd_schluessel& schluessel, char* p,
                           std::size_t n, std::uint64_t stelle) {
  if (stelle + n > zeile_max) {
    return "ist laenger als 2147483647 Bytes";
  }
  if (std::memchr(p, '\0', n) != nullptr) {
    return "enthaelt ein Nullbyte";
  }
  if (pwd_anwenden(&schluessel, stelle, p, n, p) != 0) {
    return "kann nicht umgewandelt werden";
  }
  if (std::memchr(p, '\0', n) != nullptr) {
    return "ergaebe ein Nullbyte";
  }
  if (std::memchr(p, '\n', n) != nullptr) {
    return "ergaebe ein LF";
  }
  return nullptr;
}

// A refused line: its number and why; exit 1.
rueckgabewert zeile_abgelehnt(std::string_view ein_name, std::uint64_t nummer,
                              const char* warum) {
  constexpr std::string_view folge =
      "; sie liesse sich nicht zeilenweise zuruecklesen, nichts weiter "
      "geschrieben";
  melde({ein_name, ": Zeile ", zahl(nummer).text(), " ", warum, folge});
  return 1;
}

// Where the line loop stands: the line at the buffer's start.
struct zeilenstand {
  std::uint64_t nummer = 1;     // its number
  std::uint64_t stelle = 0;     // its bytes already written
  char zuletzt = '\0';          // the last of them, as changed
  const char* warum = nullptr;  // why it is refused
};

// Checks and changes the last `n` text bytes of the line at hand, which end
// at its line end or, for the last line, at the end of the data.
void zeile_aendern(const pwd_schluessel& schluessel, char* anfang,
                   std::size_t n, zeilenstand& z) {
  z.warum = stueck_aendern(schluessel, anfang, n, z.stelle);
  const char letztes = n > 0 ? anfang[n - 1] : z.zuletzt;
  if (z.warum == nullptr && letztes == '\r') {
    z.warum = "ergaebe ein CR am Ende";
  }
}

// Changes the whole lines in b[0, ende), searching for line ends from
// `gesucht` on (the bytes before it hold none). The end of the last whole
// line that passed; at a refused one, z.warum says why.
std::size_t ganze_zeilen(const pwd_schluessel& schluessel, char* b,
                         std::size_t gesucht, std::size_t ende,
                         zeilenstand& z) {
  std::size_t anfang = 0;
  while (const void* lf = std::memchr(b + gesucht, '\n', ende - gesucht)) {
    const auto zeilenende =
        static_cast<std::size_t>(static_cast<const char*>(lf) - b);
    std::size_t textende = zeilenende;
    if (textende > anfang && b[textende - 1] == '\r') {
      --textende;
    }
    zeile_aendern(schluessel, b + anfang, textende - anfang, z);
    if (z.warum != nullptr) {
      break;
    }
    anfang = zeilenende + 1;
    gesucht = anfang;
    ++z.nummer;
    z.stelle = 0;
    z.zuletzt = '\0';
  }
  return anfang;
}

}  // namespace

rueckgabewert zeilen_wandeln(const pwd_schluessel& schluessel, griff ein,
                             std::string_view ein_name, const ausgabe& aus,
                             std::string_view aus_name) {
  char* const b = zeilen_puffer.data();
  constexpr std::size_t platz = zeilen_puffer.size();
  zeilenstand z;
  std::size_t belegt = 0;  // bytes of the line at hand held, unchanged
  std::uint64_t gelesen = 0;
  for (;;) {
    const long long n = plattform::lesen(ein, b + belegt, platz - belegt);
    if (n < 0) {
      return gescheitert(ein_name, "Lesen", errno);
    }
    gelesen += static_cast<std::uint64_t>(n);
    const std::size_t ende = belegt + static_cast<std::size_t>(n);
    std::size_t fertig = 0;
    if (n > 0) {
      fertig = ganze_zeilen(schluessel, b, belegt, ende, z);
    } else if (ende > 0) {
      // The last line, without a line end.
      zeile_aendern(schluessel, b, ende, z);
      fertig = z.warum == nullptr ? ende : 0;
    }
    // Whole lines go out; a refused one and what follows do not.
    if (const fehlernr nr = plattform::schreiben(aus.g, b, fertig)) {
      return gescheitert(aus_name, "Schreiben", nr);
    }
    if (z.warum != nullptr) {
      return zeile_abgelehnt(ein_name, z.nummer, z.warum);
    }
    if (n == 0) {
      return 0;
    }
    belegt = ende - fertig;
    std::memmove(b, b + fertig, belegt);
    if (belegt == platz) {
      // A line longer than the buffer passes in pieces; the last byte
      // stays, as it may be the CR of a CR LF.
      const std::size_t teil = belegt - 1;
      if (const char* warum = stueck_aendern(schluessel, b, teil, z.stelle)) {
        return zeile_abgelehnt(ein_name, z.nummer, warum);
      }
      if (const fehlernr nr = plattform::schreiben(aus.g, b, teil)) {
        return gescheitert(aus_name, "Schreiben", nr);
      }
      z.stelle += teil;
      z.zuletzt = b[teil - 1];
      b[0] = b[teil];
      belegt = 1;
    }
    anzeige.erreicht(gelesen);
  }
}

}  // namespace krypt
