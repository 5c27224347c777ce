// SPDX-License-Identifier: MIT
// Tests of the cipher through its two public forms: known-answer vectors,
// the structure of the key string, the masks, and the properties every call
// must keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "pruefhilfe.hpp"
#include "pwd.hpp"

namespace {

using pruefhilfe::startwert;
using pruefhilfe::zufall;

struct vektor {
  std::string name;
  std::string passwort;
  std::string text;
  std::string chiffrat;
};

std::string aus_hex(const std::string& hex) {
  std::string bytes;
  if (hex == "-") {
    return bytes;
  }
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(
        static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

std::vector<vektor> vektoren_lesen() {
  std::vector<vektor> alle;
  std::ifstream datei(PWD_VEKTOREN);
  std::string zeile;
  while (std::getline(datei, zeile)) {
    if (zeile.empty() || zeile[0] == '#') {
      continue;
    }
    std::istringstream felder(zeile);
    std::string name, p, t, c;
    felder >> name >> p >> t >> c;
    alle.push_back({name, aus_hex(p), aus_hex(t), aus_hex(c)});
  }
  return alle;
}

// The C-string form on a copy of the text, in a buffer with room to spare.
struct ergebnis {
  std::int32_t rueckgabe;
  std::string puffer;
};

ergebnis c_form(const std::string& passwort, const std::string& text,
                std::size_t reserve = 16) {
  std::string puffer(text.size() + 1 + reserve, '\x7e');
  const std::int32_t r = pwd(passwort.c_str(), text.c_str(), puffer.data());
  return {r, puffer};
}

std::string binaer(const std::string& passwort, const std::string& text) {
  std::string aus(text.size(), '\0');
  EXPECT_TRUE(pwd(std::string_view(passwort), std::span<const char>(text),
                  std::span<char>(aus)));
  return aus;
}

std::size_t erste_null(const std::string& s) {
  return std::min(s.find('\0'), s.size());
}

// Parameters print as their name (the bytes of the struct hold padding).
void PrintTo(const vektor& f, std::ostream* os) { *os << f.name; }

class bekannt : public testing::TestWithParam<vektor> {};

TEST_P(bekannt, c_form_schreibt_alle_bytes_und_misst_bis_zur_null) {
  const vektor& v = GetParam();
  ASSERT_EQ(v.text.find('\0'), std::string::npos);
  const ergebnis e = c_form(v.passwort, v.text);
  EXPECT_EQ(e.puffer.substr(0, v.text.size()), v.chiffrat);
  EXPECT_EQ(e.puffer[v.text.size()], '\0');
  EXPECT_EQ(e.puffer.substr(v.text.size() + 1), std::string(16, '\x7e'));
  EXPECT_EQ(e.rueckgabe, static_cast<std::int32_t>(erste_null(v.chiffrat)));
}

TEST_P(bekannt, binaere_form_gibt_dieselben_bytes) {
  const vektor& v = GetParam();
  EXPECT_EQ(binaer(v.passwort, v.text), v.chiffrat);
}

// The vector's text as a stream cut into random pieces, each changed at its
// position, in random order, through pwd_bytes and through a laid key.
TEST_P(bekannt, stueckweise_an_ihrer_stelle_gibt_dieselben_bytes) {
  const vektor& v = GetParam();
  std::mt19937 g(startwert());
  pwd_schluessel key;
  ASSERT_TRUE(pwd_legen(key, v.passwort));
  for (int runde = 0; runde < 20; ++runde) {
    std::vector<std::size_t> schnitte = {0, v.text.size()};
    for (std::size_t k = g() % 6; k > 0; --k) {
      schnitte.push_back(g() % (v.text.size() + 1));
    }
    std::sort(schnitte.begin(), schnitte.end());
    std::vector<std::size_t> reihe(schnitte.size() - 1);
    for (std::size_t k = 0; k < reihe.size(); ++k) {
      reihe[k] = k;
    }
    std::shuffle(reihe.begin(), reihe.end(), g);
    std::string ueber_bytes(v.text.size(), '\x7e');
    std::string ueber_schluessel = v.text;
    for (const std::size_t k : reihe) {
      const std::size_t von = schnitte[k];
      const std::size_t n = schnitte[k + 1] - von;
      ASSERT_EQ(pwd_bytes(v.passwort.data(), v.passwort.size(), von,
                          v.text.data() + von, n, ueber_bytes.data() + von),
                0);
      ASSERT_TRUE(pwd_anwenden(
          key, std::span<const char>(ueber_schluessel.data() + von, n),
          std::span<char>(ueber_schluessel.data() + von, n), von));
    }
    EXPECT_EQ(ueber_bytes, v.chiffrat);
    EXPECT_EQ(ueber_schluessel, v.chiffrat);
  }
}

INSTANTIATE_TEST_SUITE_P(vektoren, bekannt, testing::ValuesIn(vektoren_lesen()),
                         [](const testing::TestParamInfo<vektor>& i) {
                           return i.param.name;
                         });

TEST(vektoren, datei_ist_gelesen) { EXPECT_GE(vektoren_lesen().size(), 16U); }

// The mask of each selector, read off a one-byte key whose selector is s.
std::array<unsigned char, 4> masken() {
  std::array<unsigned char, 4> m{};
  for (unsigned s = 0; s < 4; ++s) {
    const std::string key(1, static_cast<char>(0x40U | s));
    m[s] = static_cast<unsigned char>(binaer(key, "\x01")[0] ^ 0x01);
  }
  return m;
}

TEST(masken, vier_verschiedene_bytes_ungleich_null) {
  const auto m = masken();
  const std::set<unsigned char> verschieden(m.begin(), m.end());
  EXPECT_EQ(verschieden.size(), 4U);
  EXPECT_EQ(verschieden.count(0), 0U);
}

TEST(masken, text_verliert_kein_byte_und_bleibt_lesbar) {
  for (unsigned s = 0; s < 4; ++s) {
    const std::string key(1, static_cast<char>(0x40U | s));
    for (int b = 1; b < 256; ++b) {
      const std::string ein(1, static_cast<char>(b));
      const auto c = static_cast<unsigned char>(binaer(key, ein)[0]);
      const bool text = (b >= 0x20 && b <= 0x7E) || b >= 0xA0 || b == '\t' ||
                        b == '\n' || b == '\r';
      if (text) {
        EXPECT_TRUE(c != 0 && c != '\n' && c != '\r')
            << "selector " << s << " byte " << b << " -> " << int{c};
      }
      if (b >= 0x20 && b <= 0x7E) {
        EXPECT_TRUE(c >= 0x20 && c <= 0x7F)
            << "selector " << s << " byte " << b << " -> " << int{c};
      }
    }
  }
}

// Where password byte j lands in the key string of a password of l bytes:
// a marker byte with selector 1 among bytes with selector 0 shows it.
std::size_t platz_im_schluessel(std::size_t l, std::size_t j) {
  std::string passwort(l, '@');
  passwort[j] = 'A';
  const std::string text(l, 'x');
  const std::string c = binaer(passwort, text);
  const char mit_marke = static_cast<char>('x' ^ masken()[1]);
  return c.find(mit_marke);
}

// The split point of length l, recovered from where the first password byte
// lands: position n - 1 for 1 <= n <= l, and l - 1 for n = 0 as well.
std::size_t teilung(std::size_t l) { return platz_im_schluessel(l, 0) + 1; }

TEST(schluessel, teilungspunkte_von_hand) {
  // Worked out by hand from the rule n = 1 + (157 L + 71) mod 251 mod (L - 1).
  const std::vector<std::pair<std::size_t, std::size_t>> von_hand = {
      {3, 1}, {4, 3}, {5, 4}, {6, 5}, {7, 5}, {8, 3}};
  for (const auto& [l, n] : von_hand) {
    EXPECT_EQ(teilung(l), n) << "L = " << l;
  }
}

TEST(schluessel, teilung_liegt_im_passwort_und_wechselt) {
  std::set<std::size_t> gesehen;
  for (std::size_t l = 3; l <= 255; ++l) {
    const std::size_t n = teilung(l);
    EXPECT_GE(n, 1U) << "L = " << l;
    EXPECT_LT(n, l) << "L = " << l;
    gesehen.insert(n);
  }
  EXPECT_GT(gesehen.size(), 60U);
}

TEST(schluessel, beide_teile_stehen_umgekehrt) {
  for (std::size_t l = 1; l <= 255; ++l) {
    const std::size_t n = teilung(l);
    for (std::size_t j = 0; j < l; ++j) {
      std::size_t erwartet = 0;
      if (j < n) {
        erwartet = l > 2 ? n - 1 - j : j;
      } else {
        erwartet = n + (l - 1 - j);
      }
      ASSERT_EQ(platz_im_schluessel(l, j), erwartet)
          << "L = " << l << " j = " << j;
    }
  }
}

TEST(schluessel, nur_die_zwei_niedrigen_bits_zaehlen) {
  std::mt19937 g(startwert());
  for (int runde = 0; runde < 200; ++runde) {
    const std::size_t l = 1 + g() % 255;
    const std::string passwort = zufall(g, l, 1, 255);
    const std::string text = zufall(g, l + g() % 300, 1, 255);
    std::string oben = passwort;
    for (char& c : oben) {
      c = static_cast<char>(static_cast<unsigned char>(c) ^ (4U << (g() % 6)));
    }
    EXPECT_EQ(binaer(oben, text), binaer(passwort, text));
    std::string unten = passwort;
    unten[g() % l] ^= static_cast<char>(1 + g() % 3);
    EXPECT_NE(binaer(unten, text), binaer(passwort, text));
  }
}

TEST(umsetzung, schluessel_wiederholt_sich_nach_l_bytes) {
  // Lengths around the wrap of the key string and around whole blocks.
  std::mt19937 g(startwert());
  for (const std::size_t l :
       {1U, 2U, 3U, 7U, 63U, 64U, 65U, 200U, 254U, 255U}) {
    const std::string passwort = zufall(g, l, 1, 255);
    for (const std::size_t t :
         {std::size_t{0}, std::size_t{1}, l - 1, l, l + 1, 3 * l, 4 * l + 63,
          std::size_t{64}, std::size_t{129}, std::size_t{5000}}) {
      const std::string text = zufall(g, t, 0, 255);
      const std::string c = binaer(passwort, text);
      ASSERT_EQ(c.size(), t);
      for (std::size_t i = l; i < t; ++i) {
        ASSERT_EQ(c[i] ^ text[i], c[i - l] ^ text[i - l])
            << "L = " << l << " T = " << t << " i = " << i;
      }
    }
  }
}

TEST(umsetzung, zweiter_aufruf_gibt_den_text_zurueck) {
  std::mt19937 g(startwert());
  for (int runde = 0; runde < 300; ++runde) {
    const std::string passwort = zufall(g, g() % 256, 1, 255);
    // Printable Latin-1 never becomes a zero byte, so the cipher text is
    // whole and the second call sees all of it.
    std::string text = zufall(g, g() % 600, 0x20, 0xFF);
    for (char& c : text) {
      if (static_cast<unsigned char>(c) >= 0x7F &&
          static_cast<unsigned char>(c) < 0xA0) {
        c = '~';
      }
    }
    const ergebnis hin = c_form(passwort, text);
    ASSERT_EQ(hin.rueckgabe, static_cast<std::int32_t>(text.size()));
    const std::string chiffrat = hin.puffer.substr(0, text.size());
    const ergebnis zurueck = c_form(passwort, chiffrat);
    EXPECT_EQ(zurueck.rueckgabe, static_cast<std::int32_t>(text.size()));
    EXPECT_EQ(zurueck.puffer.substr(0, text.size()), text);
  }
}

TEST(umsetzung, im_selben_puffer_wie_in_einen_anderen) {
  std::mt19937 g(startwert());
  for (int runde = 0; runde < 300; ++runde) {
    const std::string passwort = zufall(g, g() % 256, 1, 255);
    const std::string text = zufall(g, g() % 600, 1, 255);
    const ergebnis getrennt = c_form(passwort, text, 0);
    std::string selbst = text + '\0';
    const std::int32_t r = pwd(passwort.c_str(), selbst.data(), selbst.data());
    EXPECT_EQ(r, getrennt.rueckgabe);
    EXPECT_EQ(selbst, getrennt.puffer);

    std::string binaer_selbst = text;
    EXPECT_TRUE(pwd(std::string_view(passwort),
                    std::span<const char>(binaer_selbst),
                    std::span<char>(binaer_selbst)));
    EXPECT_EQ(binaer_selbst, binaer(passwort, text));
  }
}

TEST(umsetzung, leeres_passwort_laesst_den_puffer_wie_er_war) {
  std::string puffer = "Hallo Welt!";
  EXPECT_EQ(pwd("", puffer.c_str(), puffer.data()), 11);
  EXPECT_EQ(puffer, "Hallo Welt!");
  EXPECT_TRUE(pwd(std::string_view(), std::span<const char>(puffer),
                  std::span<char>(puffer)));
  EXPECT_EQ(puffer, "Hallo Welt!");
}

TEST(grenzen, zu_langes_passwort_laesst_die_ausgabe_unberuehrt) {
  for (const std::size_t l : {256U, 257U, 1000U}) {
    const std::string passwort(l, 'p');
    const ergebnis e = c_form(passwort, "Hallo", 0);
    EXPECT_EQ(e.rueckgabe, -1) << l;
    EXPECT_EQ(e.puffer, std::string(6, '\x7e')) << l;

    std::string aus(5, '\x7e');
    EXPECT_FALSE(pwd(std::string_view(passwort),
                     std::span<const char>("Hallo", 5), std::span<char>(aus)));
    EXPECT_EQ(aus, std::string(5, '\x7e'));
  }
  // 255 bytes are still a password.
  EXPECT_EQ(c_form(std::string(255, 'p'), "Hallo").rueckgabe, 5);
}

TEST(binaer, null_bytes_sind_daten) {
  std::mt19937 g(startwert());
  for (int runde = 0; runde < 100; ++runde) {
    const std::string passwort = zufall(g, g() % 256, 0, 255);
    const std::string text = zufall(g, g() % 20000, 0, 255);
    const std::string c = binaer(passwort, text);
    EXPECT_EQ(binaer(passwort, c), text);
  }
}

TEST(binaer, gleich_der_c_form_wo_beide_gelten) {
  std::mt19937 g(startwert());
  for (int runde = 0; runde < 300; ++runde) {
    const std::string passwort = zufall(g, g() % 256, 1, 255);
    const std::string text = zufall(g, g() % 1000, 1, 255);
    const ergebnis e = c_form(passwort, text);
    EXPECT_EQ(binaer(passwort, text), e.puffer.substr(0, text.size()));
  }
}

// A stream position is the same as that many bytes of text before the
// call: positions far beyond 2^32 too, and pieces of any size at any cut,
// through every form that takes a position.
TEST(strom, stelle_wirkt_wie_text_davor) {
  std::mt19937 g(startwert());
  for (int runde = 0; runde < 200; ++runde) {
    const std::string passwort = zufall(g, g() % 256, 0, 255);
    const std::size_t l = std::max<std::size_t>(passwort.size(), 1);
    const std::string strom = zufall(g, 1 + g() % 3000, 0, 255);
    const std::string ganz = binaer(passwort, strom);
    const std::size_t von = g() % strom.size();
    const std::size_t n = g() % (strom.size() - von + 1);
    // Far out positions that fall on the same place of the key string.
    const std::uint64_t weit =
        von + l * ((std::uint64_t{1} << 40U) + g() % 1000);
    pwd_schluessel key;
    ASSERT_TRUE(pwd_legen(key, passwort));
    for (const std::uint64_t stelle : {std::uint64_t{von}, weit}) {
      std::string a(n, '\0');
      ASSERT_EQ(pwd_bytes(passwort.data(), passwort.size(), stelle,
                          strom.data() + von, n, a.data()),
                0);
      std::string b(strom.data() + von, n);
      ASSERT_TRUE(pwd(std::string_view(passwort), std::span<const char>(b),
                      std::span<char>(b), stelle));
      std::string c(n, '\0');
      ASSERT_TRUE(pwd_anwenden(key,
                               std::span<const char>(strom.data() + von, n),
                               std::span<char>(c), stelle));
      const std::string erwartet = ganz.substr(von, n);
      ASSERT_EQ(a, erwartet) << "L = " << passwort.size() << " von " << von;
      ASSERT_EQ(b, erwartet) << "L = " << passwort.size() << " von " << von;
      ASSERT_EQ(c, erwartet) << "L = " << passwort.size() << " von " << von;
    }
  }
}

TEST(strom, schluessel_ist_ein_wert_ohne_zustand) {
  static_assert(std::is_trivially_copyable_v<pwd_schluessel>);
  static_assert(sizeof(pwd_schluessel) == PWD_SCHLUESSEL_GROESSE);
  pwd_schluessel key;
  ASSERT_TRUE(pwd_legen(key, "tulpen"));
  const pwd_schluessel kopie = key;
  std::string text = "Hallo Welt!";
  ASSERT_TRUE(
      pwd_anwenden(kopie, std::span<const char>(text), std::span<char>(text)));
  EXPECT_EQ(text, "Fdibj3Y`iz$");
  // Laid again from the same password, it holds the same bytes.
  pwd_schluessel wieder;
  std::memset(&wieder, 0x5a, sizeof(wieder));
  ASSERT_TRUE(pwd_legen(wieder, "tulpen"));
  EXPECT_EQ(std::memcmp(&wieder, &key, sizeof(key)), 0);
}

TEST(strom, weist_falsche_aufrufe_ab_und_schreibt_nichts) {
  const std::string p256(256, 'p');
  pwd_schluessel key;
  std::memset(&key, 0x5a, sizeof(key));
  const pwd_schluessel vorher = key;
  EXPECT_LT(pwd_legen(&key, p256.data(), p256.size()), 0);
  EXPECT_LT(pwd_legen(&key, nullptr, 3), 0);
  EXPECT_LT(pwd_legen(nullptr, "k", 1), 0);
  EXPECT_EQ(std::memcmp(&key, &vorher, sizeof(key)), 0);
  EXPECT_FALSE(pwd_legen(key, p256));

  ASSERT_EQ(pwd_legen(&key, "k", 1), 0);
  std::string puffer = "0123456789";
  const std::string alt = puffer;
  char* const p = puffer.data();
  EXPECT_LT(pwd_bytes(p256.data(), p256.size(), 0, p, 4, p), 0);
  EXPECT_LT(pwd_bytes(nullptr, 1, 0, p, 4, p), 0);
  EXPECT_LT(pwd_bytes("k", 1, 0, nullptr, 4, p), 0);
  EXPECT_LT(pwd_bytes("k", 1, 0, p, 4, nullptr), 0);
  EXPECT_LT(pwd_bytes("k", 1, 0, p, 4, p + 3), 0);
  EXPECT_LT(pwd_bytes("", 0, 0, p + 3, 4, p), 0);
  EXPECT_LT(pwd_anwenden(&key, 0, p, 4, p + 1), 0);
  EXPECT_LT(pwd_anwenden(&key, 0, nullptr, 4, p), 0);
  EXPECT_LT(pwd_anwenden(nullptr, 0, p, 4, p), 0);
  EXPECT_FALSE(pwd_anwenden(key, std::span<const char>(p, 4),
                            std::span<char>(p + 4, 3)));
  EXPECT_EQ(puffer, alt);
  // Nothing to change, or an empty password, is no fault: a copy.
  EXPECT_EQ(pwd_bytes(nullptr, 0, 7, nullptr, 0, nullptr), 0);
  EXPECT_EQ(pwd_anwenden(&key, 7, nullptr, 0, nullptr), 0);
  EXPECT_EQ(pwd_bytes(nullptr, 0, 7, p, 4, p + 4), 0);
  EXPECT_EQ(puffer, "0123012389");
  pwd_schluessel leer;
  ASSERT_EQ(pwd_legen(&leer, nullptr, 0), 0);
  EXPECT_EQ(pwd_anwenden(&leer, 3, p + 6, 4, p), 0);
  EXPECT_EQ(puffer, "2389012389");
  // A null password of length 0 is the empty one: it lays over a key laid
  // before the very bytes that an empty password lays.
  pwd_schluessel leer_text;
  ASSERT_EQ(pwd_legen(&leer_text, "", 0), 0);
  ASSERT_EQ(pwd_legen(&leer, "tulpen", 6), 0);
  ASSERT_EQ(pwd_legen(&leer, nullptr, 0), 0);
  EXPECT_EQ(std::memcmp(&leer, &leer_text, sizeof(leer)), 0);
}

// A stream has 2^64 positions: a piece may end with the last one, 2^64 - 1,
// but not run past it. Every form that takes a position refuses such a
// piece, whatever the password, and writes nothing; a piece that ends there
// gives the bytes of the same place of the key string near the start.
TEST(strom, endet_mit_der_stelle_zwei_hoch_64_minus_1) {
  constexpr std::uint64_t letzte = std::numeric_limits<std::uint64_t>::max();
  struct fall {
    std::uint64_t position;
    std::size_t len;
    bool gilt;
  };
  const fall faelle[] = {
      {letzte, 0, true},       {letzte, 1, true},       {letzte, 2, false},
      {letzte - 9, 10, true},  {letzte - 9, 11, false}, {letzte - 9, 16, false},
      {letzte - 15, 16, true}, {1, 16, true},
  };
  const std::string text = "0123456789abcdef";
  for (const std::string& passwort :
       {std::string(), std::string("k"), std::string("tulpen"),
        std::string(255, 'p')}) {
    const std::size_t l = passwort.size();
    pwd_schluessel key;
    ASSERT_TRUE(pwd_legen(key, passwort));
    for (const fall& f : faelle) {
      const auto wo = [&] {
        return testing::Message() << "L = " << l << ", Stelle " << f.position
                                  << ", " << f.len << " Bytes";
      };
      const std::span<const char> stueck(text.data(), f.len);
      std::string erwartet(f.len, '\x7e');
      if (f.gilt) {
        const std::uint64_t nah = l == 0 ? 0 : f.position % l;
        ASSERT_EQ(pwd_bytes(passwort.data(), l, nah, stueck.data(), f.len,
                            erwartet.data()),
                  0)
            << wo();
      }
      std::string a(f.len, '\x7e');
      std::string b = a;
      std::string c = a;
      std::string d = a;
      const int ra = pwd_bytes(passwort.data(), l, f.position, stueck.data(),
                               f.len, a.data());
      const int rb =
          pwd_anwenden(&key, f.position, stueck.data(), f.len, b.data());
      EXPECT_EQ(ra == 0, f.gilt) << wo();
      EXPECT_EQ(rb == 0, f.gilt) << wo();
      EXPECT_LE(ra, 0) << wo();
      EXPECT_LE(rb, 0) << wo();
      EXPECT_EQ(pwd(std::string_view(passwort), stueck, std::span<char>(c),
                    f.position),
                f.gilt)
          << wo();
      EXPECT_EQ(pwd_anwenden(key, stueck, std::span<char>(d), f.position),
                f.gilt)
          << wo();
      EXPECT_EQ(a, erwartet) << wo();
      EXPECT_EQ(b, erwartet) << wo();
      EXPECT_EQ(c, erwartet) << wo();
      EXPECT_EQ(d, erwartet) << wo();
    }
  }
  // A length that no buffer has, in place, which passes every other check:
  // refused before a byte is read or written.
  constexpr std::size_t riesig = std::numeric_limits<std::size_t>::max();
  constexpr std::uint64_t knapp = letzte - std::uint64_t{riesig} + 2;
  std::string puffer = text;
  pwd_schluessel key;
  ASSERT_TRUE(pwd_legen(key, "tulpen"));
  EXPECT_LT(pwd_bytes("tulpen", 6, knapp, puffer.data(), riesig, puffer.data()),
            0);
  EXPECT_LT(pwd_anwenden(&key, knapp, puffer.data(), riesig, puffer.data()), 0);
  EXPECT_EQ(puffer, text);
}

// Eight threads apply one key at once, each to its own piece of a 64 MiB
// stream; together they give the bytes of one call on the whole.
TEST(strom, acht_faeden_mit_einem_schluessel) {
  const std::size_t gross = std::size_t{64} << 20U;
  std::string text(gross, '\0');
  for (std::size_t i = 0; i < gross; ++i) {
    text[i] = static_cast<char>((i * 2654435761U) >> 13U);
  }
  const std::string passwort =
      "Acht F\xe4"
      "den, ein Schl\xfcssel";
  std::string ganz(gross, '\0');
  ASSERT_TRUE(pwd(std::string_view(passwort), std::span<const char>(text),
                  std::span<char>(ganz)));
  pwd_schluessel key;
  ASSERT_TRUE(pwd_legen(key, passwort));
  std::string stuecke(gross, '\0');
  // Pieces of unequal length that start at odd places.
  std::vector<std::size_t> schnitte = {0};
  for (std::size_t k = 1; k < 8; ++k) {
    schnitte.push_back(gross / 8 * k + k * 4099);
  }
  schnitte.push_back(gross);
  std::vector<std::thread> faeden;
  std::vector<int> erfolg(8, 0);
  for (std::size_t k = 0; k < 8; ++k) {
    faeden.emplace_back([&, k] {
      const std::size_t von = schnitte[k];
      const std::size_t n = schnitte[k + 1] - von;
      erfolg[k] = pwd_anwenden(&key, von, text.data() + von, n,
                               stuecke.data() + von) == 0
                      ? 1
                      : 0;
    });
  }
  for (std::thread& f : faeden) {
    f.join();
  }
  EXPECT_EQ(erfolg, std::vector<int>(8, 1));
  EXPECT_TRUE(stuecke == ganz);
}

TEST(binaer, weist_falsche_puffer_ab_und_schreibt_nichts) {
  std::string puffer = "0123456789abcdef";
  const std::string vorher = puffer;
  const auto teil = [&](std::size_t von, std::size_t n) {
    return std::span<char>(puffer.data() + von, n);
  };
  // Output shorter than the text.
  EXPECT_FALSE(pwd("k", std::span<const char>(teil(0, 8)), teil(8, 7)));
  // Overlapping without being the same, in either direction.
  EXPECT_FALSE(pwd("k", std::span<const char>(teil(0, 8)), teil(1, 8)));
  EXPECT_FALSE(pwd("k", std::span<const char>(teil(1, 8)), teil(0, 8)));
  EXPECT_FALSE(pwd("k", std::span<const char>(teil(0, 8)), teil(7, 8)));
  EXPECT_EQ(puffer, vorher);
  // Adjacent is fine, and a longer output keeps its tail.
  EXPECT_TRUE(pwd("", std::span<const char>(teil(0, 8)), teil(8, 8)));
  EXPECT_EQ(puffer, "0123456701234567");
  EXPECT_TRUE(pwd("k", std::span<const char>(), teil(0, 0)));
}

}  // namespace
