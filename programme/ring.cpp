// SPDX-License-Identifier: MIT
#include "ring.hpp"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace krypt {

namespace {

using plattform::griff;

// The blocks between reading and writing. The main thread reads and changes
// block after block into a ring of fixed size; from a regular file a second
// thread writes them out meanwhile, in their order, so that reading and the
// cipher on one core overlap the kernel's writing on another. Otherwise (a
// pipe or a terminal, whose next read may wait for ever, a file of one
// block, one processor, or no second thread to be had) the reader writes
// each block itself before it reads the next, and a failed write is
// reported at once.
struct ring {
  // The lock over every field below, and who waits on it.
  plattform::riegel riegel;
  std::array<std::size_t, ring_bloecke> laenge{};
  // Counted modulo 2 to the width of size_t, a multiple of the ring's size:
  // only their difference and their remainder by that size are used.
  std::size_t gelesen = 0;      // blocks handed to the writer
  std::size_t geschrieben = 0;  // blocks written
  bool ende = false;            // the reader hands over no more blocks
  bool schreiber_wartet = false;
  bool leser_wartet = false;
  plattform::fehlernr fehler = 0;  // of a failed write; none after it
  griff aus = -1;
  std::size_t platz = ring_bloecke;  // blocks in use: 1 without a writer
};

// The conditions of the ring's lock: the one each side sleeps on.
constexpr std::size_t schreiber_bedingung = 0;
constexpr std::size_t leser_bedingung = 1;

// The ring's blocks: static, so that their size costs no stack.
alignas(64) std::array<std::array<char, block_groesse>, ring_bloecke> bloecke;

// Writes the oldest block of the ring, the lock released meanwhile. False
// when the write failed (r.fehler tells why).
bool aeltesten_schreiben(ring& r) {
  const std::size_t i = r.geschrieben % r.platz;
  const std::size_t n = r.laenge[i];
  r.riegel.auf();
  const plattform::fehlernr nr =
      plattform::schreiben(r.aus, bloecke[i].data(), n);
  r.riegel.zu();
  if (nr != 0) {
    r.fehler = nr;
    return false;
  }
  ++r.geschrieben;
  return true;
}

// The writer thread: writes every block handed over until the reader is
// done, or until a write fails, and wakes the reader once half of the ring
// is free again.
void schreiber(void* arg) {
  ring& r = *static_cast<ring*>(arg);
  r.riegel.zu();
  for (;;) {
    while (r.geschrieben == r.gelesen && !r.ende) {
      r.schreiber_wartet = true;
      r.riegel.warten(schreiber_bedingung);
      r.schreiber_wartet = false;
    }
    if (r.geschrieben == r.gelesen) {
      break;
    }
    const bool geschafft = aeltesten_schreiben(r);
    if (r.leser_wartet &&
        (!geschafft || r.gelesen - r.geschrieben <= ring_bloecke / 2)) {
      r.riegel.wecken(leser_bedingung);
    }
    if (!geschafft) {
      break;
    }
  }
  r.riegel.auf();
}

}  // namespace

befund bloecke_wandeln(const pwd_schluessel& schluessel, plattform::griff ein,
                       plattform::griff aus, bool nebenbei,
                       void (*nach_block)(std::uint64_t position)) {
  ring r;
  r.aus = aus;
  plattform::faden faden;
  nebenbei = nebenbei && plattform::faden_starten(faden, schreiber, &r);
  if (!nebenbei) {
    r.platz = 1;
  }
  std::uint64_t position = 0;
  befund eingabeseite;  // what failed on the input side
  r.riegel.zu();
  for (;;) {
    if (r.gelesen - r.geschrieben == r.platz) {
      r.leser_wartet = true;
      while (r.fehler == 0 && r.gelesen - r.geschrieben > ring_bloecke / 2) {
        r.riegel.warten(leser_bedingung);
      }
      // The writer reads the flag while the reader waits.
      // cppcheck-suppress redundantAssignment
      r.leser_wartet = false;
    }
    if (r.fehler != 0) {
      break;
    }
    const std::size_t i = r.gelesen % r.platz;
    r.riegel.auf();
    const long long n = plattform::lesen(ein, bloecke[i].data(), block_groesse);
    if (n < 0) {
      eingabeseite = {seite::lesen, errno};
    } else if (n > 0 && pwd_anwenden(&schluessel, position, bloecke[i].data(),
                                     static_cast<std::size_t>(n),
                                     bloecke[i].data()) != 0) {
      eingabeseite = {seite::verschluesseln, EINVAL};
    }
    r.riegel.zu();
    if (n <= 0 || eingabeseite.nr != 0) {
      break;
    }
    r.laenge[i] = static_cast<std::size_t>(n);
    ++r.gelesen;
    position += static_cast<std::size_t>(n);
    if (!nebenbei && !aeltesten_schreiben(r)) {
      break;
    }
    if (r.schreiber_wartet) {
      r.riegel.wecken(schreiber_bedingung);
    }
    r.riegel.auf();
    nach_block(position);
    r.riegel.zu();
  }
  r.ende = true;
  r.riegel.wecken(schreiber_bedingung);
  r.riegel.auf();
  if (nebenbei) {
    plattform::faden_warten(faden);
  }
  if (r.fehler != 0) {
    return {seite::schreiben, r.fehler};
  }
  return eingabeseite;
}

}  // namespace krypt
