// SPDX-License-Identifier: MIT
// The transform with the 16-byte vectors of WebAssembly (SIMD128). Built
// only for WebAssembly, with the compiler's SIMD128 switch, and chosen at
// compile time: a WebAssembly module is checked whole before it runs, so
// there is no processor to ask. A group of four blocks takes its masks in
// one piece from the pattern, straight from the text to the output, with
// no copy on the stack; what is left goes a block at a time.
#include <wasm_simd128.h>

#include <cstddef>
#include <cstring>

#include "umsetzen.hpp"

namespace pwd_innen {

namespace {

// The width of a vector, in bytes.
constexpr std::size_t breite = sizeof(v128_t);
static_assert(breite <= vektor_max);

// Changes the n bytes (at most one block) at `ein` into `aus` with the masks
// from `m` on, reading all of them before writing any.
void stueck(const unsigned char* m, const char* ein, char* aus, std::size_t n) {
  unsigned char s[block_laenge] = {};
  std::memcpy(s, ein, n);
  for (std::size_t k = 0; k < block_laenge; k += breite) {
    wasm_v128_store(
        s + k, wasm_v128_xor(wasm_v128_load(s + k), wasm_v128_load(m + k)));
  }
  std::memcpy(aus, s, n);
}

// The pattern position of the next piece: `schritt` bytes on (the piece's
// length mod l), or one key string back from there, so it stays below l.
std::size_t naechste_position(std::size_t pos, std::size_t schritt,
                              std::size_t l) {
  pos += schritt;
  return pos >= l ? pos - l : pos;
}

}  // namespace

void umsetzen_simd128(const unsigned char* muster, std::size_t l,
                      std::size_t start, const char* ein, char* aus,
                      std::size_t t) noexcept {
  std::size_t pos = start;
  std::size_t k = 0;
  const std::size_t gruppen_schritt = gruppe_laenge % l;
  for (; t - k >= gruppe_laenge; k += gruppe_laenge) {
    const unsigned char* m = muster + pos;
    // Each vector is read before it is written, so `aus` may be `ein`.
    for (std::size_t j = 0; j < gruppe_laenge; j += breite) {
      wasm_v128_store(aus + k + j, wasm_v128_xor(wasm_v128_load(ein + k + j),
                                                 wasm_v128_load(m + j)));
    }
    pos = naechste_position(pos, gruppen_schritt, l);
  }
  const std::size_t block_schritt = block_laenge % l;
  for (; t - k >= block_laenge; k += block_laenge) {
    stueck(muster + pos, ein + k, aus + k, block_laenge);
    pos = naechste_position(pos, block_schritt, l);
  }
  if (k < t) {
    stueck(muster + pos, ein + k, aus + k, t - k);
  }
}

}  // namespace pwd_innen
