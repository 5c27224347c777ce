// The password cipher: key schedule, transform and the two call forms.
#include "pwd.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#if defined(PWD_FEHLER_NAHT)
// Test builds route the working memory through these two functions, which
// can refuse a chosen allocation and count what is obtained and released.
void* pwd_naht_holen(std::size_t groesse);
void pwd_naht_freigeben(void* block);
#endif

namespace {

constexpr std::size_t laenge_max = 255;

// Split point of every password length L: the first n bytes form the head
// part, the other L - n the tail part. For L >= 3 the rule puts n strictly
// inside the password and lets it jump about with L; lengths 1 and 2 keep
// one head byte. Entry 0 is never used: an empty password copies the text.
// The table is part of the key schedule: changing it makes every stored
// cipher text unreadable.
constexpr std::array<std::int32_t, laenge_max + 1> liste_bauen() {
  std::array<std::int32_t, laenge_max + 1> liste{};
  liste[1] = 1;
  liste[2] = 1;
  for (std::size_t l = 3; l < liste.size(); ++l) {
    liste[l] = static_cast<std::int32_t>(1 + (157 * l + 71) % 251 % (l - 1));
  }
  return liste;
}

constexpr std::array<std::int32_t, laenge_max + 1> passwort_liste =
    liste_bauen();

// The mask that the two low bits of a key byte pick. Every mask lies below
// 0x20, so a byte keeps its three high bits: printable ASCII stays within
// 0x20-0x7F and Latin-1 letters stay letters, and no printable byte ever
// becomes 0x00, LF or CR. Values 0x03, 0x04, 0x07, 0x09, 0x0A and 0x0D are
// left out, because they would turn TAB, LF or CR into 0x00, LF or CR.
// Like the table above, the masks are part of the key schedule.
constexpr std::array<unsigned char, 4> masken = {0x05, 0x0E, 0x13, 0x1C};

void* holen(std::size_t groesse) {
#if defined(PWD_FEHLER_NAHT)
  return pwd_naht_holen(groesse);
#else
  return std::calloc(groesse, 1);
#endif
}

void freigeben(void* block) {
#if defined(PWD_FEHLER_NAHT)
  pwd_naht_freigeben(block);
#else
  std::free(block);
#endif
}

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

void umkehren(char* s, std::size_t n) { std::reverse(s, s + n); }

// Builds the key string of a password of l bytes (1 to 255) in `umkehr`,
// which holds l bytes, using `kopf` (n bytes) and `schwanz` (l - n bytes) for
// the head and tail parts. For l > 2 both parts end up reversed where they
// stand; for one or two bytes the head part keeps its order.
void schluessel(const char* passwort, std::size_t l, char* umkehr, char* kopf,
                char* schwanz) {
  const auto n = static_cast<std::size_t>(passwort_liste[l]);
  const std::size_t m = l - n;
  std::memcpy(umkehr, passwort, l);
  umkehren(umkehr, l);
  std::memcpy(kopf, passwort, n);
  if (l > 2) {
    umkehren(kopf, n);
  }
  if (m > 0) {
    std::memcpy(schwanz, umkehr, m);
  }
  std::memcpy(umkehr, kopf, n);
  std::memcpy(umkehr + n, schwanz, m);
}

constexpr std::size_t block_laenge = 64;

// Writes text byte i XOR the mask of key byte i mod l to aus[i], for i below
// t. The l masks are laid out once and repeated for one block beyond them,
// so every block of the text finds its masks in one piece at `pos`. Each
// block is read whole before it is written, which keeps aus == ein safe.
void umsetzen(const char* schluessel_text, std::size_t l, const char* ein,
              char* aus, std::size_t t) {
  std::array<unsigned char, laenge_max + block_laenge> muster{};
  for (std::size_t j = 0; j < l; ++j) {
    muster[j] = masken[static_cast<unsigned char>(schluessel_text[j]) & 3U];
  }
  for (std::size_t j = l; j < l + block_laenge; ++j) {
    muster[j] = muster[j - l];
  }
  const std::size_t schritt = block_laenge % l;
  std::size_t pos = 0;
  std::size_t i = 0;
  for (; t - i >= block_laenge; i += block_laenge) {
    std::array<unsigned char, block_laenge> stueck{};
    std::memcpy(stueck.data(), ein + i, block_laenge);
    for (std::size_t k = 0; k < block_laenge; ++k) {
      stueck[k] ^= muster[pos + k];
    }
    std::memcpy(aus + i, stueck.data(), block_laenge);
    pos += schritt;
    if (pos >= l) {
      pos -= l;
    }
  }
  for (std::size_t k = pos; i < t; ++i, ++k) {
    aus[i] = static_cast<char>(static_cast<unsigned char>(ein[i]) ^ muster[k]);
  }
}

// Length of a byte string, counting no further than `grenze`.
std::size_t laenge(const char* s, std::size_t grenze) {
  std::size_t n = 0;
  while (n < grenze && s[n] != '\0') {
    ++n;
  }
  return n;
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
  const auto n = static_cast<std::size_t>(passwort_liste[l]);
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
    schluessel(password, l, umkehr.p, kopf.p, schwanz.p);
  }
  umsetzen(umkehr.p, l, text, out, t);
  out[t] = '\0';
  return static_cast<std::int32_t>(std::strlen(out));
}

bool pwd(std::string_view password, std::span<const char> text,
         std::span<char> out) {
  const std::size_t l = password.size();
  const std::size_t t = text.size();
  const char* ein = text.data();
  char* aus = out.data();
  if (l > laenge_max || out.size() < t) {
    return false;
  }
  if (t == 0) {
    return true;
  }
  const std::less<> vor;
  if (ein != aus && vor(aus, ein + t) && vor(ein, aus + t)) {
    return false;
  }
  if (l == 0) {
    if (aus != ein) {
      std::memcpy(aus, ein, t);
    }
    return true;
  }
  std::array<char, laenge_max> umkehr{};
  std::array<char, laenge_max> kopf{};
  std::array<char, laenge_max> schwanz{};
  schluessel(password.data(), l, umkehr.data(), kopf.data(), schwanz.data());
  umsetzen(umkehr.data(), l, ein, aus, t);
  return true;
}
