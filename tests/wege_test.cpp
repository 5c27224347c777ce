// SPDX-License-Identifier: MIT
// Which path each step of the cipher takes, through the test seam: how the
// key's pattern is laid and which ways the transform's vector path takes,
// for every key length and on both sides of each text length where a way
// starts; and that the vector path and the plain one write the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "naht.hpp"
#include "pwd.hpp"

namespace {

using pwd_innen::weg;

// A password of l bytes, no two neighbours alike.
std::string passwort_von(std::size_t l) {
  std::string p(l, '\0');
  for (std::size_t i = 0; i < l; ++i) {
    p[i] = static_cast<char>((i * 37U + l) % 255U + 1U);
  }
  return p;
}

// t bytes of text.
std::string text_von(std::size_t t) {
  std::string text(t, '\0');
  for (std::size_t i = 0; i < t; ++i) {
    text[i] = static_cast<char>((i * 131U + (i >> 9U)) & 0xFFU);
  }
  return text;
}

// Where two byte strings first differ (their length when they do not), so
// that a failure does not print megabytes.
std::size_t abweichung(const std::string& a, const std::string& b) {
  if (a == b) {
    return a.size();
  }
  const auto paar = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return static_cast<std::size_t>(paar.first - a.begin());
}

// Whether this processor has the vector unit that the wide path needs.
// PWD_OHNE_AVX2 says that the tests run on one without it, whatever an
// emulator answers.
bool hat_avx2() {
  if (std::getenv("PWD_OHNE_AVX2") != nullptr) {
    return false;
  }
#if (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__))
  return static_cast<bool>(__builtin_cpu_supports("avx2"));
#else
  return false;
#endif
}

// The transform takes the wide path only where the processor has the
// vector unit and it is not switched off; the plain path otherwise.
// The run prints which path it saw, so that a run on a processor without
// the unit shows that the plain path was taken.
TEST(umsetzung, nimmt_den_breiten_weg_nur_wo_er_erlaubt_ist) {
  const std::string passwort(255, 'p');
  const std::string text(1000, 't');
  std::string aus(text.size(), '\0');
  const auto lauf = [&](bool breit) {
    naht::zuruecksetzen(0);
    naht::breit(breit);
    EXPECT_TRUE(pwd(std::string_view(passwort), std::span<const char>(text),
                    std::span<char>(aus)));
    const naht::pfade w = naht::gelaufen();
    naht::breit(true);
    return w;
  };
  const naht::pfade aus_geschaltet = lauf(false);
  EXPECT_EQ(aus_geschaltet.breit, 0U);
  EXPECT_GT(aus_geschaltet.schlicht, 0U);
  const naht::pfade erlaubt = lauf(true);
  std::printf("Vektoreinheit %s: %lu Schritte breit, %lu schlicht\n",
              hat_avx2() ? "da" : "fehlt",
              static_cast<unsigned long>(erlaubt.breit),
              static_cast<unsigned long>(erlaubt.schlicht));
  if (hat_avx2()) {
    EXPECT_GT(erlaubt.breit, 0U);
    EXPECT_EQ(erlaubt.schlicht, 0U);
  } else {
    EXPECT_EQ(erlaubt.breit, 0U);
    EXPECT_GT(erlaubt.schlicht, 0U);
  }
}

// The ways of the laying, and of the transform's vector path.
constexpr weg legewege[] = {weg::legen_schlicht, weg::legen_kurz,
                            weg::legen_lang};
constexpr weg breite_wege[] = {weg::in_registern, weg::verschoben,
                               weg::gestroemt};

// Every key length is laid on the way meant for it, by every form that lays
// one: with the vector unit, from masks held in two registers below 32
// bytes and 32 key bytes at a time from 32 on; a byte at a time without it,
// or where it is switched off.
TEST(wege, jede_schluessellaenge_wird_auf_ihrem_weg_gelegt) {
  const std::string text = "Hallo Welt!";
  std::string aus(text.size() + 1, '\0');
  // The prepared key, the binary-safe form and the C-string form.
  const auto legen = [&](int form, const std::string& passwort) {
    pwd_schluessel key;
    switch (form) {
      case 0:
        return pwd_legen(key, passwort);
      case 1:
        return pwd_bytes(passwort.data(), passwort.size(), 0, text.data(),
                         text.size(), aus.data()) == 0;
      default:
        return pwd(passwort.c_str(), text.c_str(), aus.data()) >= 0;
    }
  };
  for (int form = 0; form < 3; ++form) {
    for (const bool breit : {true, false}) {
      for (std::size_t l = 1; l <= 255; ++l) {
        const std::string passwort(l, static_cast<char>('a' + l % 26));
        naht::zuruecksetzen(0);
        naht::breit(breit);
        const bool gelungen = legen(form, passwort);
        naht::breit(true);
        ASSERT_TRUE(gelungen) << "Form " << form << ", L = " << l;
        const weg erwartet = !breit || !hat_avx2() ? weg::legen_schlicht
                             : l < 32              ? weg::legen_kurz
                                                   : weg::legen_lang;
        for (const weg w : legewege) {
          EXPECT_EQ(naht::gezaehlt(w), w == erwartet ? 1U : 0U)
              << "Form " << form << ", L = " << l << ", breit " << breit
              << ", Weg " << static_cast<int>(w);
        }
      }
    }
  }
}

// Key schedule and transform have a plain path and, where the processor
// has a vector unit, a wide one that takes 32 bytes at a time and streams
// large outputs past the caches. Both must write the same bytes, for
// password lengths around 32 bytes, text lengths around the blocks and
// every alignment of the output.
TEST(umsetzung, breiter_und_schlichter_weg_schreiben_dieselben_bytes) {
  const std::size_t gross = (std::size_t{8} << 20U) + 1000;
  const std::string text = text_von(gross + 64);
  const auto lauf = [&](bool breit, const std::string& passwort,
                        std::size_t versatz, std::size_t t) {
    naht::breit(breit);
    std::string aus(t + versatz, '\x7e');
    EXPECT_TRUE(pwd(std::string_view(passwort),
                    std::span<const char>(text.data() + versatz, t),
                    std::span<char>(aus.data() + versatz, t)));
    naht::breit(true);
    return aus;
  };
  const auto vergleich = [&](const std::string& passwort, std::size_t t) {
    for (const std::size_t versatz : {0U, 1U, 31U}) {
      const std::string breit = lauf(true, passwort, versatz, t);
      const std::string schlicht = lauf(false, passwort, versatz, t);
      EXPECT_EQ(abweichung(breit, schlicht), breit.size())
          << "L = " << passwort.size() << " T = " << t << " +" << versatz;
    }
  };
  std::vector<std::string> passwoerter = {"a", "tulpen", "Schluessel!"};
  // Besides lengths around a vector: lengths whose masks repeat after 2 to
  // 13 vectors, which the wide path keeps in registers, and lengths
  // whose masks move on by 1, 6 or 13 bytes from one group of 256 bytes to
  // the next, which it moves on in registers.
  for (const std::size_t l : {9U, 13U, 31U, 32U, 33U, 40U, 56U, 64U, 100U, 125U,
                              128U, 192U, 208U, 243U, 255U}) {
    passwoerter.push_back(passwort_von(l));
  }
  for (const std::string& passwort : passwoerter) {
    for (const std::size_t t : {63U, 64U, 65U, 511U, 576U, 4099U}) {
      vergleich(passwort, t);
    }
  }
  // Large enough to be streamed past the caches.
  vergleich(passwoerter[1], gross);
  vergleich(passwoerter.back(), gross);
  // In place, the wide path writes nothing past the caches either way.
  std::string a = text.substr(0, gross);
  std::string b = a;
  naht::breit(false);
  EXPECT_TRUE(pwd(std::string_view("tulpen"), std::span<const char>(a),
                  std::span<char>(a)));
  naht::breit(true);
  EXPECT_TRUE(pwd(std::string_view("tulpen"), std::span<const char>(b),
                  std::span<char>(b)));
  EXPECT_EQ(abweichung(a, b), a.size());
}

// The ways that the vector path is meant to take for a text.
struct erwartet {
  bool in_registern;
  bool verschoben;
  bool gestroemt;
};

// Changes `text` under a password of l bytes, into another buffer or in
// place, once on the vector path and once on the plain one: both give the
// same bytes, the plain one takes none of the vector path's ways, and the
// vector path, where the processor has it, takes exactly the ways `e`.
void wege_pruefen(std::size_t l, std::span<const char> text, bool im_puffer,
                  erwartet e) {
  const std::string passwort = passwort_von(l);
  const auto lauf = [&](bool breit) {
    std::string aus = im_puffer ? std::string(text.begin(), text.end())
                                : std::string(text.size(), '\x7e');
    const std::span<const char> ein =
        im_puffer ? std::span<const char>(aus) : text;
    naht::zuruecksetzen(0);
    naht::breit(breit);
    EXPECT_TRUE(pwd(std::string_view(passwort), ein, std::span<char>(aus)));
    naht::breit(true);
    return aus;
  };
  const std::string schlicht = lauf(false);
  for (const weg w : breite_wege) {
    EXPECT_EQ(naht::gezaehlt(w), 0U) << "schlicht, Weg " << static_cast<int>(w);
  }
  const std::string breit = lauf(true);
  EXPECT_EQ(abweichung(breit, schlicht), breit.size());
  const bool da = hat_avx2();
  EXPECT_EQ(naht::gezaehlt(weg::umsetzen_breit), da ? 1U : 0U);
  EXPECT_EQ(naht::gezaehlt(weg::umsetzen_schlicht), da ? 0U : 1U);
  EXPECT_EQ(naht::gezaehlt(weg::in_registern), da && e.in_registern ? 1U : 0U);
  EXPECT_EQ(naht::gezaehlt(weg::verschoben), da && e.verschoben ? 1U : 0U);
  EXPECT_EQ(naht::gezaehlt(weg::gestroemt), da && e.gestroemt ? 1U : 0U);
}

// The vector path keeps whole periods of masks in registers for every key
// length whose masks repeat within 13 vectors (l / gcd(l, 32) at most 13);
// it moves the masks on in registers from one group of 256 bytes to the
// next for the other lengths whose masks move on by 1 to 15 bytes (256 mod
// l); the rest load their masks. Every length, on a text of four groups.
TEST(wege, jede_schluessellaenge_nimmt_ihren_weg_beim_umsetzen) {
  const std::string text = text_von(1024);
  for (std::size_t l = 1; l <= 255; ++l) {
    SCOPED_TRACE(testing::Message() << "L = " << l);
    const bool periode = l / std::gcd(l, std::size_t{32}) <= 13;
    const std::size_t schritt = 256 % l;
    wege_pruefen(l, text, false,
                 {periode, !periode && schritt >= 1 && schritt <= 15, false});
  }
}

// Both sides of the text lengths from which those ways start: more than a
// group and a whole period for the periods in registers, two groups for the
// masks moved on.
TEST(wege, laengen_an_den_schwellen) {
  struct schwelle {
    std::size_t l;
    std::size_t t;
    erwartet e;
  };
  const schwelle faelle[] = {
      {6, 256, {false, false, false}},  // period of 3 vectors, one group
      {6, 257, {true, false, false}},     {9, 287, {false, false, false}},
      {9, 288, {true, false, false}},     {13, 415, {false, false, false}},
      {13, 416, {true, false, false}},    {255, 511, {false, false, false}},
      {255, 512, {false, true, false}},   {241, 511, {false, false, false}},
      {241, 512, {false, true, false}},   {15, 512, {false, true, false}},
      {240, 4096, {false, false, false}},
  };
  for (const schwelle& f : faelle) {
    SCOPED_TRACE(testing::Message() << "L = " << f.l << ", T = " << f.t);
    wege_pruefen(f.l, std::span<const char>(text_von(f.t)), false, f.e);
  }
}

// From 8 MiB on, an output into another buffer is stored past the caches:
// at 8 MiB, not a byte below, and far above; never in place.
TEST(wege, gestroemt_ab_acht_mib_in_einen_anderen_puffer) {
  constexpr std::size_t mib = std::size_t{1} << 20U;
  struct schwelle {
    std::size_t l;
    std::size_t t;
    bool im_puffer;
    erwartet e;
  };
  const schwelle faelle[] = {
      {255, 8 * mib - 1, false, {false, true, false}},
      {255, 8 * mib, false, {false, true, true}},
      {6, 8 * mib, false, {true, false, true}},
      {100, 8 * mib + 31, false, {false, false, true}},
      {13, 12 * mib + 13, false, {true, false, true}},
      {255, 8 * mib, true, {false, true, false}},
  };
  const std::string text = text_von(12 * mib + 13);
  for (const schwelle& f : faelle) {
    SCOPED_TRACE(testing::Message() << "L = " << f.l << ", T = " << f.t
                                    << (f.im_puffer ? ", im Puffer" : ""));
    wege_pruefen(f.l, std::span<const char>(text.data(), f.t), f.im_puffer,
                 f.e);
  }
}

}  // namespace
