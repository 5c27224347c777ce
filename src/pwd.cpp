// SPDX-License-Identifier: MIT
// The password cipher: the public forms, which build or lay the key by the
// key schedule (schluesselplan.hpp) and apply its mask pattern with the
// transform (umsetzen.hpp).
#include "pwd.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "umsetzen.hpp"

#if defined(PWD_FEHLER_NAHT)
#include "naht_haken.hpp"
#endif

namespace pwd_innen {

// A zero-filled block of working memory.
void* holen(std::size_t groesse) {
#if defined(PWD_FEHLER_NAHT)
  return pwd_naht_holen(groesse);
#else
  return std::calloc(1, groesse);
#endif
}

void freigeben(void* block) {
#if defined(PWD_FEHLER_NAHT)
  pwd_naht_freigeben(block);
#else
  std::free(block);
#endif
}

}  // namespace pwd_innen

namespace {

using pwd_innen::block_laenge;
using pwd_innen::freigeben;
using pwd_innen::gruppe_laenge;
using pwd_innen::holen;
using pwd_innen::laenge_max;
using pwd_innen::muster_laenge;
using pwd_innen::platz_laenge;
using pwd_innen::vektor_max;

// A zero-filled heap block of working memory, released when it goes out of
// scope. `p` is null when the block could not be obtained.
struct block {
  explicit block(std::size_t groesse) : p(static_cast<char*>(holen(groesse))) {}
  block(const block&) = delete;
  block& operator=(const block&) = delete;
  ~block() {
    if (p != nullptr) {
      freigeben(p);
    }
  }
  char* p;
};

// The eight bytes of a word in the opposite order.
constexpr std::uint64_t umgedreht(std::uint64_t w) {
  w = ((w & 0x00FF00FF00FF00FFULL) << 8U) | ((w >> 8U) & 0x00FF00FF00FF00FFULL);
  w = ((w & 0x0000FFFF0000FFFFULL) << 16U) |
      ((w >> 16U) & 0x0000FFFF0000FFFFULL);
  return (w << 32U) | (w >> 32U);
}

// The bytes of a smaller word (two or four bytes) in the opposite order.
template <typename wort>
wort umgedreht(wort w) {
  return static_cast<wort>(umgedreht(std::uint64_t{w}) >>
                           (64U - (8U * sizeof(wort))));
}

// A word read from and written to memory that need not be aligned.
template <typename wort>
wort lies(const char* p) {
  wort w = 0;
  std::memcpy(&w, p, sizeof(w));
  return w;
}

template <typename wort>
void schreib(char* p, wort w) {
  std::memcpy(p, &w, sizeof(w));
}

// The n bytes (w to 2w - 1, w the size of a word) at `von`, reversed, to
// `nach`: two words that overlap, both read before either is written.
template <typename wort>
void umgekehrt_paar(char* nach, const char* von, std::size_t n) {
  const auto vorn = lies<wort>(von);
  const auto hinten = lies<wort>(von + n - sizeof(wort));
  schreib(nach, umgedreht(hinten));
  schreib(nach + n - sizeof(wort), umgedreht(vorn));
}

// String reversal: writes the n bytes of `von` to `nach` in reverse order,
// eight at a time, the last eight overlapping the ones before; fewer than
// eight in two overlapping words. The same as copying them and reversing
// them in place. `von` and `nach` do not overlap.
void umgekehrt_kopieren(char* nach, const char* von, std::size_t n) {
  if (n >= 8) {
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) {
      schreib(nach + i, umgedreht(lies<std::uint64_t>(von + (n - i - 8))));
    }
    if (i < n) {
      schreib(nach + (n - 8), umgedreht(lies<std::uint64_t>(von)));
    }
  } else if (n >= 4) {
    umgekehrt_paar<std::uint32_t>(nach, von, n);
  } else if (n >= 2) {
    umgekehrt_paar<std::uint16_t>(nach, von, n);
  } else if (n == 1) {
    nach[0] = von[0];
  }
}

// Builds the key string of a password in `schluessel_text`, which holds
// n + m bytes: the head part, the password's first n bytes at `kopf`,
// reversed, and behind it the tail part, its other m bytes at `schwanz`,
// reversed too. The head part of a password of one or two bytes is a single
// byte, which reversing leaves as it is.
void schluessel(const char* kopf, std::size_t n, const char* schwanz,
                std::size_t m, char* schluessel_text) {
  umgekehrt_kopieren(schluessel_text, kopf, n);
  umgekehrt_kopieren(schluessel_text + n, schwanz, m);
}

// How far the pattern must reach for t bytes from pattern position `start`.
std::size_t reichweite(std::size_t l, std::size_t start, std::size_t t) {
  const std::size_t ganz =
      l < vektor_max ? muster_laenge : l + gruppe_laenge + block_laenge;
  if (t >= ganz) {
    return ganz;
  }
  const std::size_t bis =
      start + (t + block_laenge - 1) / block_laenge * block_laenge;
  return bis < ganz ? bis : ganz;
}

// Room for a pattern on the stack, for a single call.
struct lage {
  alignas(block_laenge) std::array<unsigned char, platz_laenge> platz;
};

// Lays the pattern of a password of l bytes (1 to 255) as far as `bis`,
// straight from the password: reversed whole, it holds the reversed tail
// part and then the reversed head part.
unsigned char* aus_passwort(lage& g, const char* passwort, std::size_t l,
                            std::size_t bis) noexcept {
  return pwd_innen::legen(g.platz.data(), passwort, l, pwd_innen::versatz(l),
                          true, bis);
}

// Whether t bytes at `ein` and at `aus` overlap without being the same.
bool schief(const void* ein, const void* aus, std::size_t t) {
  const auto* a = static_cast<const char*>(ein);
  const auto* b = static_cast<const char*>(aus);
  const std::less<> vor;
  return a != b && vor(b, a + t) && vor(a, b + t);
}

// The checks of the binary forms: false for a null pointer with a non-zero
// length or buffers that overlap without being the same.
bool puffer_gueltig(const void* text, std::size_t len, const void* out) {
  return len == 0 ||
         (text != nullptr && out != nullptr && !schief(text, out, len));
}

// Whether len bytes from stream position `position` on stay within the
// stream, whose last position is 2^64 - 1: position + len at most 2^64.
bool im_strom(std::uint64_t position, std::size_t len) {
  return len == 0 || std::uint64_t{len} - 1 <=
                         std::numeric_limits<std::uint64_t>::max() - position;
}

// Where in a key string of l bytes (1 to 255) the stream position falls:
// below 255, so it fits any size_t. Most calls start at a position below l,
// which needs no division.
std::size_t rest(std::uint64_t position, std::size_t l) noexcept {
  return static_cast<unsigned>(position < l ? position : position % l);
}

// Applies the pattern of a key string of l bytes (0: copies the text) to len
// bytes from pattern position `start` (below l) on.
void anwenden(const unsigned char* muster, std::size_t l, std::size_t start,
              const void* text, std::size_t len, void* out) {
  if (len == 0) {
    return;
  }
  if (l == 0) {
    if (out != text) {
      std::memcpy(out, text, len);
    }
    return;
  }
  pwd_innen::umsetzen(muster, l, start, static_cast<const char*>(text),
                      static_cast<char*>(out), len);
}

// Layout of a laid key: the password length in the first word, the pattern
// from byte 64 on, the whole of it laid.
constexpr std::size_t muster_versatz = 64;
static_assert(muster_versatz + muster_laenge <= sizeof(pwd_schluessel));

unsigned char* muster_von(pwd_schluessel& key) {
  return reinterpret_cast<unsigned char*>(key.innen) + muster_versatz;
}

const unsigned char* muster_von(const pwd_schluessel& key) {
  return reinterpret_cast<const unsigned char*>(key.innen) + muster_versatz;
}

// Length of a byte string, counting no further than `grenze`. The search
// stops at the first zero byte, so it reads nothing behind a shorter string.
std::size_t laenge(const char* s, std::size_t grenze) {
  const void* ende = std::memchr(s, '\0', grenze);
  return ende != nullptr
             ? static_cast<std::size_t>(static_cast<const char*>(ende) - s)
             : grenze;
}

}  // namespace

std::int32_t pwd(const char* password, const char* text, char* out) {
  const std::size_t l = laenge(password, laenge_max + 1);
  const std::size_t t = std::strlen(text);
  if (l > laenge_max ||
      t > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return -1;
  }
  if (l == 0) {
    if (out != text) {
      std::memcpy(out, text, t + 1);
    }
    return static_cast<std::int32_t>(t);
  }
  const std::size_t n = pwd_innen::teilpunkt(l);
  // Three heap blocks, as the C-string form has always obtained them, for
  // its -1 when one is refused (pwd_c.h); the binary forms promise no such
  // failure and lay the key straight from the password, on the stack.
  const block umkehr(l + 1);
  if (umkehr.p == nullptr) {
    return -1;
  }
  {
    const block kopf(n + 1);
    if (kopf.p == nullptr) {
      return -1;
    }
    const block schwanz(l - n + 1);
    if (schwanz.p == nullptr) {
      return -1;
    }
    // The head and tail blocks take the password's two parts, from which
    // the key string is built in the reversal block.
    std::memcpy(kopf.p, password, n);
    std::memcpy(schwanz.p, password + n, l - n);
    schluessel(kopf.p, n, schwanz.p, l - n, umkehr.p);
  }
  lage g;  // NOLINT(cppcoreguidelines-pro-type-member-init): laid next
  const unsigned char* const muster = pwd_innen::legen(
      g.platz.data(), umkehr.p, l, 0, false, reichweite(l, 0, t));
  anwenden(muster, l, 0, text, t, out);
  out[t] = '\0';
  return static_cast<std::int32_t>(std::strlen(out));
}

int pwd_bytes(const char* password, std::size_t password_len,
              std::uint64_t position, const void* text, std::size_t len,
              void* out) {
  if (password_len > laenge_max || (password == nullptr && password_len != 0) ||
      !im_strom(position, len) || !puffer_gueltig(text, len, out)) {
    return -1;
  }
  if (len == 0 || password_len == 0) {
    anwenden(nullptr, 0, 0, text, len, out);
    return 0;
  }
  const std::size_t start = rest(position, password_len);
  lage g;  // NOLINT(cppcoreguidelines-pro-type-member-init): laid next
  const unsigned char* const muster = aus_passwort(
      g, password, password_len, reichweite(password_len, start, len));
  anwenden(muster, password_len, start, text, len, out);
  return 0;
}

int pwd_legen(pwd_schluessel* key, const char* password,
              std::size_t password_len) {
  if (key == nullptr || password_len > laenge_max ||
      (password == nullptr && password_len != 0)) {
    return -1;
  }
  std::memset(key->innen, 0, sizeof(key->innen));
  key->innen[0] = password_len;
  if (password_len != 0) {
    lage g;  // NOLINT(cppcoreguidelines-pro-type-member-init): laid next
    std::memcpy(muster_von(*key),
                aus_passwort(g, password, password_len, muster_laenge),
                muster_laenge);
  }
  return 0;
}

int pwd_anwenden(const pwd_schluessel* key, std::uint64_t position,
                 const void* text, std::size_t len, void* out) {
  if (key == nullptr || key->innen[0] > laenge_max ||
      !im_strom(position, len) || !puffer_gueltig(text, len, out)) {
    return -1;
  }
  const auto l = static_cast<std::size_t>(key->innen[0]);
  anwenden(muster_von(*key), l, l == 0 ? 0 : rest(position, l), text, len, out);
  return 0;
}

bool pwd(std::string_view password, std::span<const char> text,
         std::span<char> out, std::uint64_t position) {
  return out.size() >= text.size() &&
         pwd_bytes(password.data(), password.size(), position, text.data(),
                   text.size(), out.data()) == 0;
}

bool pwd_legen(pwd_schluessel& key, std::string_view password) {
  return pwd_legen(&key, password.data(), password.size()) == 0;
}

bool pwd_anwenden(const pwd_schluessel& key, std::span<const char> text,
                  std::span<char> out, std::uint64_t position) {
  return out.size() >= text.size() &&
         pwd_anwenden(&key, position, text.data(), text.size(), out.data()) ==
             0;
}
