// SPDX-License-Identifier: MIT
#include "ring.hpp"

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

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
  std::mutex m;
  std::condition_variable schreiber_wecken;
  std::condition_variable leser_wecken;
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

// The ring's blocks: static, so that their size costs no stack.
alignas(64) std::array<std::array<char, block_groesse>, ring_bloecke> bloecke;

// Writes the oldest block of the ring, the lock released meanwhile. False
// when the write failed (r.fehler tells why).
bool aeltesten_schreiben(ring& r, std::unique_lock<std::mutex>& sperre) {
  const std::size_t i = r.geschrieben % r.platz;
  const std::size_t n = r.laenge[i];
  sperre.unlock();
  const int nr = plattform::schreiben(r.aus, bloecke[i].data(), n);
  sperre.lock();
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
  std::unique_lock sperre(r.m);
  for (;;) {
    while (r.geschrieben == r.gelesen && !r.ende) {
      r.schreiber_wartet = true;
      r.schreiber_wecken.wait(sperre);
      r.schreiber_wartet = false;
    }
    if (r.geschrieben == r.gelesen) {
      return;
    }
    const bool geschafft = aeltesten_schreiben(r, sperre);
    if (r.leser_wartet &&
        (!geschafft || r.gelesen - r.geschrieben <= ring_bloecke / 2)) {
      r.leser_wecken.notify_one();
    }
    if (!geschafft) {
      return;
    }
  }
}

}  // namespace

ausgang bloecke_wandeln(const pwd_schluessel& schluessel, plattform::griff ein,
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
  ausgang eingang;  // what failed on the input side
  std::unique_lock sperre(r.m);
  for (;;) {
    if (r.gelesen - r.geschrieben == r.platz) {
      r.leser_wartet = true;
      r.leser_wecken.wait(sperre, [&r] {
        return r.fehler != 0 || r.gelesen - r.geschrieben <= ring_bloecke / 2;
      });
      // The writer reads the flag while the reader waits.
      // cppcheck-suppress redundantAssignment
      r.leser_wartet = false;
    }
    if (r.fehler != 0) {
      break;
    }
    const std::size_t i = r.gelesen % r.platz;
    sperre.unlock();
    const long long n = plattform::lesen(ein, bloecke[i].data(), block_groesse);
    if (n < 0) {
      eingang = {seite::lesen, errno};
    } else if (n > 0 && pwd_anwenden(&schluessel, position, bloecke[i].data(),
                                     static_cast<std::size_t>(n),
                                     bloecke[i].data()) != 0) {
      eingang = {seite::verschluesseln, EINVAL};
    }
    sperre.lock();
    if (n <= 0 || eingang.nr != 0) {
      break;
    }
    r.laenge[i] = static_cast<std::size_t>(n);
    ++r.gelesen;
    position += static_cast<std::size_t>(n);
    if (!nebenbei && !aeltesten_schreiben(r, sperre)) {
      break;
    }
    if (r.schreiber_wartet) {
      r.schreiber_wecken.notify_one();
    }
    sperre.unlock();
    nach_block(position);
    sperre.lock();
  }
  r.ende = true;
  r.schreiber_wecken.notify_one();
  sperre.unlock();
  if (nebenbei) {
    plattform::faden_warten(faden);
  }
  if (r.fehler != 0) {
    return {seite::schreiben, r.fehler};
  }
  return eingang;
}

}  // namespace krypt
