// SPDX-License-Identifier: MIT
// Inside the cipher, between the key schedule and the transform: the mask
// pattern that the one lays and the other applies. Not part of the
// library's interface.
#ifndef PWD_UMSETZEN_HPP
#define PWD_UMSETZEN_HPP

#include <array>
#include <cstddef>
#include <cstdint>

#include "schluesselplan.hpp"

namespace pwd_innen {

constexpr std::size_t block_laenge = 64;
constexpr std::size_t gruppe_laenge = 4 * block_laenge;

// The widest vector of any kernel, in bytes (AVX2's); each kernel names its
// own vector `breite`.
constexpr std::size_t vektor_max = 32;

// The pattern of a key string of l bytes: byte j holds the mask of key byte
// j mod l, for j below l + gruppe_laenge + block_laenge, and below
// muster_laenge where l is shorter than the widest vector. The transform takes
// the masks of a block, or of a group of four blocks, in one piece from any
// position below l, and those of a short key string's whole period, which
// it keeps in registers; a call that changes only t bytes from position
// `start` on reads no further than start + t rounded up to a whole block.
constexpr std::size_t muster_laenge = laenge_max + gruppe_laenge + block_laenge;

// The four masks, which the two low bits of a key byte pick. Every mask lies
// below 0x20, so a byte keeps its three high bits: printable ASCII stays
// within 0x20-0x7F and Latin-1 letters stay letters, and no printable byte
// ever becomes 0x00, LF or CR. Values 0x03, 0x04, 0x07, 0x09, 0x0A and 0x0D
// are left out, because they would turn TAB, LF or CR into 0x00, LF or CR.
// Each selector bit adds a fixed pattern (0x0B for bit 0, 0x16 for bit 1)
// onto 0x05, so a kernel computes the masks without a table lookup
// (umsetzen_schlicht.cpp). Like the split table (schluesselplan.hpp), the
// masks are part of the key schedule: changing them makes every stored
// cipher text unreadable.
constexpr unsigned char masken[4] = {0x05, 0x0E, 0x13, 0x18};

// A zero-filled block of working memory (null when there is none), for the
// C-string form and the password search, and its release; in a test build
// both go through the seam (naht_haken.hpp).
void* holen(std::size_t groesse);
void freigeben(void* block);

// Room in which a pattern is laid: a key string's worth more than the
// pattern itself, and a vector's worth behind it.
constexpr std::size_t platz_laenge = laenge_max + muster_laenge + vektor_max;
// The furthest that a laying writes, for the longest key string turned
// furthest: its pattern begins up to l - 1 bytes in and reaches as far as
// muster_laenge from there, and a vector kernel's last store begins before
// that end and is a vector wide.
static_assert((laenge_max - 1) + muster_laenge + (vektor_max - 1) <=
              platz_laenge);

// The ways that the laying of a pattern and the transform take, which a
// test build is told of (naht_haken.hpp); nothing else sees them. Each
// laying takes one of the first three, each transform one of the next two,
// and a transform on the vector path may do its work, or a part of it, in
// one or more of the last three.
enum class weg {
  legen_schlicht,     // laid a byte at a time
  legen_kurz,         // with vectors, from masks held in two registers
  legen_lang,         // with vectors, 32 key bytes at a time
  umsetzen_schlicht,  // the portable transform
  umsetzen_breit,     // the transform with vectors
  in_registern,       // whole periods of masks kept in registers
  verschoben,         // masks moved on in registers from group to group
  gestroemt,          // stored past the caches, then fenced
};
constexpr std::size_t wege = 8;
static_assert(static_cast<std::size_t>(weg::gestroemt) + 1 == wege);

// Lays the pattern of a key string of l bytes (1 to 255) in `platz`, which
// holds platz_laenge bytes, as far as `bis` (at most muster_laenge), and
// returns where it starts. The key string is the sequence S of the l bytes
// at `von`, read backwards when `rueckwaerts` is set, turned `versatz`
// bytes (below l) to the left: key byte j is S[(j + versatz) mod l]. Thus
// the C-string form lays the key string that it built (forwards, versatz 0),
// and the binary forms lay the key straight from the password: reversed
// whole, it holds the reversed tail part and then the reversed head part,
// so the key string begins at the tail part's length.
unsigned char* legen(unsigned char* platz, const char* von, std::size_t l,
                     std::size_t versatz, bool rueckwaerts,
                     std::size_t bis) noexcept;

// The same, a byte at a time, on every processor.
unsigned char* legen_schlicht(unsigned char* platz, const char* von,
                              std::size_t l, std::size_t versatz,
                              bool rueckwaerts, std::size_t bis) noexcept;

// The same with 32-byte vectors.
unsigned char* legen_avx2(unsigned char* platz, const char* von, std::size_t l,
                          std::size_t versatz, bool rueckwaerts,
                          std::size_t bis) noexcept;

// Writes ein[i] XOR muster[(start + i) mod l] to aus[i] for every i below t,
// with start below l. `aus` is `ein` itself or does not overlap it. The
// pattern holds at least as many bytes as it has (see above), or start + t
// rounded up to a whole block if that is fewer.
void umsetzen(const unsigned char* muster, std::size_t l, std::size_t start,
              const char* ein, char* aus, std::size_t t) noexcept;

// The same, one byte block after the other, on every processor.
void umsetzen_schlicht(const unsigned char* muster, std::size_t l,
                       std::size_t start, const char* ein, char* aus,
                       std::size_t t) noexcept;

// The same with 32-byte vectors, where the processor has AVX2; built only
// for x86 targets, with the compiler's AVX2 switch.
void umsetzen_avx2(const unsigned char* muster, std::size_t l,
                   std::size_t start, const char* ein, char* aus,
                   std::size_t t) noexcept;

// The same with the 16-byte vectors of WebAssembly (SIMD128); built only
// for WebAssembly, with the compiler's SIMD128 switch.
void umsetzen_simd128(const unsigned char* muster, std::size_t l,
                      std::size_t start, const char* ein, char* aus,
                      std::size_t t) noexcept;

}  // namespace pwd_innen

#endif
