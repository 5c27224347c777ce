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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#if defined(PWD_FEHLER_NAHT)
// Test builds route the working memory through these functions, which can
// refuse a chosen allocation and count what is obtained and released.
void* pwd_naht_holen(std::size_t groesse);
void pwd_naht_freigeben(void* block);
// False to keep the transform on its plain path, to test that path too.
bool pwd_naht_breit();
// Told at every choice between the wide and the plain path which one it is.
void pwd_naht_pfad(bool breit);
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
// Each selector bit adds a fixed pattern (0x0B for bit 0, 0x16 for bit 1)
// onto 0x05, so the plain path computes the masks without a table lookup
// and the compiler can take many bytes at a time. Like the table above, the
// masks are part of the key schedule.
constexpr std::array<unsigned char, 4> masken = {0x05, 0x0E, 0x13, 0x18};

constexpr unsigned char maske(unsigned char schluesselbyte) {
  const unsigned bit0 = schluesselbyte & 1U;
  const unsigned bit1 = (schluesselbyte >> 1U) & 1U;
  return static_cast<unsigned char>(0x05U ^ ((0U - bit0) & 0x0BU) ^
                                    ((0U - bit1) & 0x16U));
}

static_assert(maske(0) == masken[0] && maske(1) == masken[1] &&
              maske(2) == masken[2] && maske(3) == masken[3] &&
              maske(0xFC) == masken[0] && maske(0xFF) == masken[3]);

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

// The path a step takes, true for the vector unit's; a test build records
// it.
void pfad([[maybe_unused]] bool breit) {
#if defined(PWD_FEHLER_NAHT)
  pwd_naht_pfad(breit);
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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// Whether the 32-byte vector unit may be used: where the processor has it.
bool avx2_erlaubt() {
#if defined(PWD_FEHLER_NAHT)
  if (!pwd_naht_breit()) {
    return false;
  }
#endif
  static const bool da = static_cast<bool>(__builtin_cpu_supports("avx2"));
  return da;
}

// The reversal of the n bytes (32 or more) at `von` into `nach`, 32 at a
// time; the last piece overlaps the one before it.
__attribute__((target("avx2"))) void umgekehrt_avx2(char* nach, const char* von,
                                                    std::size_t n) {
  const __m256i spiegel =
      _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15,
                       14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (std::size_t i = 0;; i += 32) {
    i = std::min(i, n - 32);
    const __m256i w = _mm256_loadu_si256(
        reinterpret_cast<const __m256i*>(von + (n - i - 32)));
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(nach + i),
        _mm256_permute4x64_epi64(_mm256_shuffle_epi8(w, spiegel), 0x4E));
    if (i == n - 32) {
      return;
    }
  }
}

// The masks of the l key bytes (32 or more), 32 at a time: the two low bits
// of each pick its mask from a table. The last piece overlaps the one
// before it.
__attribute__((target("avx2"))) void masken_avx2(unsigned char* muster,
                                                 const char* text,
                                                 std::size_t l) {
  const __m128i vier =
      _mm_setr_epi8(static_cast<char>(masken[0]), static_cast<char>(masken[1]),
                    static_cast<char>(masken[2]), static_cast<char>(masken[3]),
                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i tabelle = _mm256_broadcastsi128_si256(vier);
  const __m256i zwei_bits = _mm256_set1_epi8(3);
  for (std::size_t j = 0;; j += 32) {
    j = std::min(j, l - 32);
    const __m256i w =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + j));
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(muster + j),
        _mm256_shuffle_epi8(tabelle, _mm256_and_si256(w, zwei_bits)));
    if (j == l - 32) {
      return;
    }
  }
}

#else

bool avx2_erlaubt() { return false; }
void umgekehrt_avx2(char*, const char*, std::size_t) {}
void masken_avx2(unsigned char*, const char*, std::size_t) {}

#endif

// The eight bytes of a word in the opposite order.
constexpr std::uint64_t umgedreht(std::uint64_t w) {
  w = ((w & 0x00FF00FF00FF00FFULL) << 8U) | ((w >> 8U) & 0x00FF00FF00FF00FFULL);
  w = ((w & 0x0000FFFF0000FFFFULL) << 16U) |
      ((w >> 16U) & 0x0000FFFF0000FFFFULL);
  return (w << 32U) | (w >> 32U);
}

// String reversal: writes the n bytes of `von` to `nach` in reverse order,
// 32 or eight at a time. The same as copying them and reversing them in
// place.
void umgekehrt_kopieren(char* nach, const char* von, std::size_t n) {
  if (n >= 32 && avx2_erlaubt()) {
    pfad(true);
    umgekehrt_avx2(nach, von, n);
    return;
  }
  pfad(false);
  std::size_t i = 0;
  for (; n - i >= 8; i += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, von + (n - i - 8), 8);
    w = umgedreht(w);
    std::memcpy(nach + i, &w, 8);
  }
  for (; i < n; ++i) {
    nach[i] = von[n - 1 - i];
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

constexpr std::size_t block_laenge = 64;
constexpr std::size_t gruppe_laenge = 4 * block_laenge;

// The masks of the key string, repeated from its start for one group of
// blocks beyond its end: the masks of a group lie in one piece wherever in
// the key string it starts. One more block leaves room for whole-block
// copies while they are laid. `periode` is the length of the key string,
// after which the masks repeat; `pos` is where the masks of the next block
// start: below `periode`, or up to three blocks beyond it after the last
// whole blocks of a text. Kept this short, the pattern is quickly laid.
struct lage {
  alignas(block_laenge) std::array<unsigned char, laenge_max + gruppe_laenge +
                                                      block_laenge> muster;
  std::size_t periode = 0;
  std::size_t pos = 0;
};

// Where in the pattern's storage a key string may stand while its masks are
// laid: behind the place of the first masks, in bytes that only the
// pattern's repetitions overwrite, once every mask has been taken from it.
constexpr std::size_t schluessel_platz = gruppe_laenge;
static_assert(schluessel_platz >= laenge_max &&
              schluessel_platz + laenge_max <= sizeof(lage::muster));

// The masks for a text of t bytes: only as far as the text reaches.
void muster_legen(lage& g, const char* schluessel_text, std::size_t l,
                  std::size_t t) {
  unsigned char* const muster = g.muster.data();
  if (l >= 32 && avx2_erlaubt()) {
    pfad(true);
    masken_avx2(muster, schluessel_text, l);
  } else {
    pfad(false);
    for (std::size_t j = 0; j < l; ++j) {
      muster[j] = maske(static_cast<unsigned char>(schluessel_text[j]));
    }
  }
  g.periode = l;
  const std::size_t bis = std::min(
      l + gruppe_laenge, (t + block_laenge - 1) / block_laenge * block_laenge);
  // The masks are doubled up to a whole number of key strings that covers a
  // block; from there on each block is a copy of the one that far back.
  const std::size_t abstand = (block_laenge + l - 1) / l * l;
  const std::size_t verdoppelt = std::min(abstand, bis);
  std::size_t fertig = l;
  while (fertig < verdoppelt) {
    const std::size_t stueck = std::min(fertig, verdoppelt - fertig);
    std::memcpy(muster + fertig, muster, stueck);
    fertig += stueck;
  }
  for (; fertig < bis; fertig += block_laenge) {
    std::memcpy(muster + fertig, muster + fertig - abstand, block_laenge);
  }
}

// Changes the n bytes (at most one block) at `ein` into `aus` with the masks
// from `muster` on, reading all of them before writing any.
void stueck_umsetzen(const unsigned char* muster, const char* ein, char* aus,
                     std::size_t n) {
  std::array<unsigned char, block_laenge> stueck{};
  std::memcpy(stueck.data(), ein, n);
  for (std::size_t k = 0; k < block_laenge; ++k) {
    stueck[k] ^= muster[k];
  }
  std::memcpy(aus, stueck.data(), n);
}

// Where the masks of the bytes a step on from `pos` start, for a step that
// is `schritt` bytes past a whole number of key strings: that far on, or one
// key string back from there. The loops keep this position in a local,
// since every byte they store might otherwise alias `lage`.
std::size_t weiter(std::size_t pos, std::size_t periode, std::size_t schritt) {
  pos += schritt;
  return pos >= periode ? pos - periode : pos;
}

// The whole blocks among the first t bytes; returns how many bytes that was.
std::size_t bloecke_schlicht(lage& g, const char* ein, char* aus,
                             std::size_t t) {
  const std::size_t ende = t / block_laenge * block_laenge;
  if (ende == 0) {
    return 0;
  }
  const std::size_t periode = g.periode;
  const std::size_t schritt = block_laenge % periode;
  const unsigned char* const muster = g.muster.data();
  std::size_t pos = g.pos;
  for (std::size_t k = 0; k < ende; k += block_laenge) {
    stueck_umsetzen(muster + pos, ein + k, aus + k, block_laenge);
    pos = weiter(pos, periode, schritt);
  }
  g.pos = pos;
  return ende;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// From this size on, a text that goes into another buffer is written past
// the caches: it would not fit them anyway, and the target's lines then need
// not be read before they are written.
constexpr std::size_t strom_ab = std::size_t{8} << 20U;

// The n bytes at `ein` into `aus` with the masks from `m` on, 32 at a time.
template <bool strom, std::size_t n>
__attribute__((target("avx2"), always_inline)) inline void vektoren(
    const unsigned char* m, const char* ein, char* aus) {
#pragma GCC unroll 8
  for (std::size_t j = 0; j < n; j += 32) {
    const __m256i w = _mm256_xor_si256(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ein + j)),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + j)));
    auto* ziel = reinterpret_cast<__m256i*>(aus + j);
    if constexpr (strom) {
      _mm256_stream_si256(ziel, w);
    } else {
      _mm256_storeu_si256(ziel, w);
    }
  }
}

// The whole blocks with 32-byte vectors, on processors that have them. The
// loop stands here once more rather than being shared with the plain one:
// plain code cannot take in a body compiled for AVX2, which would then be a
// call per block. It moves on a group of blocks at a time, so that the
// position's wrap costs little beside the loads and stores; the last blocks
// take the masks that follow the group before them, which lie in one piece
// too.
template <bool strom>
__attribute__((target("avx2"))) std::size_t bloecke_avx2(lage& g,
                                                         const char* ein,
                                                         char* aus,
                                                         std::size_t t) {
  const std::size_t ende = t / block_laenge * block_laenge;
  const std::size_t periode = g.periode;
  const std::size_t schritt = gruppe_laenge % periode;
  const unsigned char* const muster = g.muster.data();
  std::size_t pos = g.pos;
  std::size_t k = 0;
  for (; ende - k >= gruppe_laenge; k += gruppe_laenge) {
    vektoren<strom, gruppe_laenge>(muster + pos, ein + k, aus + k);
    pos = weiter(pos, periode, schritt);
  }
  for (; k < ende; k += block_laenge) {
    vektoren<strom, block_laenge>(muster + pos, ein + k, aus + k);
    pos += block_laenge;
  }
  if constexpr (strom) {
    _mm_sfence();
  }
  g.pos = pos;
  return ende;
}

// As many bytes as the vector unit takes on; 0 where it is missing.
std::size_t schnell(lage& g, const char* ein, char* aus, std::size_t t) {
  if (t < block_laenge || !avx2_erlaubt()) {
    pfad(false);
    return 0;
  }
  pfad(true);
  if (ein == aus || t < strom_ab) {
    return bloecke_avx2<false>(g, ein, aus, t);
  }
  // Streamed stores want a 32-byte aligned target: the bytes before the
  // first such address go on their own.
  const std::size_t vorlauf =
      (32 - reinterpret_cast<std::uintptr_t>(aus) % 32) % 32;
  stueck_umsetzen(g.muster.data(), ein, aus, vorlauf);
  g.pos = vorlauf % g.periode;
  return vorlauf +
         bloecke_avx2<true>(g, ein + vorlauf, aus + vorlauf, t - vorlauf);
}

#else

std::size_t schnell(lage&, const char*, char*, std::size_t) {
  pfad(false);
  return 0;
}

#endif

// Writes text byte i XOR the mask of key byte i mod l to aus[i], for i below
// t. Each block is read whole before it is written, which keeps aus == ein
// safe.
void umsetzen(lage& g, const char* schluessel_text, std::size_t l,
              const char* ein, char* aus, std::size_t t) {
  muster_legen(g, schluessel_text, l, t);
  std::size_t i = schnell(g, ein, aus, t);
  i += bloecke_schlicht(g, ein + i, aus + i, t - i);
  if (i < t) {
    stueck_umsetzen(g.muster.data() + g.pos, ein + i, aus + i, t - i);
  }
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
    // The head and tail blocks take the password's two parts, from which
    // the key string is built in the reversal block.
    std::memcpy(kopf.p, password, n);
    std::memcpy(schwanz.p, password + n, l - n);
    schluessel(kopf.p, n, schwanz.p, l - n, umkehr.p);
  }
  lage g;  // NOLINT(cppcoreguidelines-pro-type-member-init): laid next
  umsetzen(g, umkehr.p, l, text, out, t);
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
  // The key string is built straight from the password's two parts, in the
  // pattern's own storage: the call touches no further memory for it.
  const auto n = static_cast<std::size_t>(passwort_liste[l]);
  lage g;  // NOLINT(cppcoreguidelines-pro-type-member-init): laid next
  char* const schluessel_text =
      reinterpret_cast<char*>(g.muster.data() + schluessel_platz);
  schluessel(password.data(), n, password.data() + n, l - n, schluessel_text);
  umsetzen(g, schluessel_text, l, ein, aus, t);
  return true;
}
