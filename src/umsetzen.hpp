// SPDX-License-Identifier: MIT
// Inside the cipher, between the key schedule and the transform: the mask
// pattern that the one lays and the other applies. Not part of the
// library's interface.
#ifndef PWD_UMSETZEN_HPP
#define PWD_UMSETZEN_HPP

#include <cstddef>

namespace pwd_innen {

constexpr std::size_t laenge_max = 255;
constexpr std::size_t block_laenge = 64;
constexpr std::size_t gruppe_laenge = 4 * block_laenge;

// The pattern of a key string of l bytes: byte j holds the mask of key byte
// j mod l, for j below l + gruppe_laenge + block_laenge. The transform takes
// the masks of a block, or of a group of four blocks, in one piece from any
// position below l; a call that changes only t bytes from position `start`
// on reads no further than start + t rounded up to a whole block.
constexpr std::size_t muster_laenge = laenge_max + gruppe_laenge + block_laenge;

// Writes ein[i] XOR muster[(start + i) mod l] to aus[i] for every i below t,
// with start below l. `aus` is `ein` itself or does not overlap it. The
// pattern holds at least min(l + gruppe_laenge + block_laenge, start + t
// rounded up to a whole block) bytes.
void umsetzen(const unsigned char* muster, std::size_t l, std::size_t start,
              const char* ein, char* aus, std::size_t t);

// The same, one byte block after the other, on every processor.
void umsetzen_schlicht(const unsigned char* muster, std::size_t l,
                       std::size_t start, const char* ein, char* aus,
                       std::size_t t);

// The same with 32-byte vectors, where the processor has AVX2; built only
// for x86 targets, with the compiler's AVX2 switch.
void umsetzen_avx2(const unsigned char* muster, std::size_t l,
                   std::size_t start, const char* ein, char* aus,
                   std::size_t t);

}  // namespace pwd_innen

#endif
