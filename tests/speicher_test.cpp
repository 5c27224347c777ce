// SPDX-License-Identifier: MIT
// The cipher's working memory, through the test seam: which blocks a call
// obtains, that it releases every one on every way out, and that a refused
// allocation leaves the output untouched.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "naht.hpp"
#include "pwd.hpp"

namespace {

struct fall {
  const char* name;
  std::string passwort;
  std::string text;
  std::vector<std::size_t> bloecke;  // sizes obtained, in order
};

// Parameters print as their name (the bytes of the struct hold padding).
void PrintTo(const fall& f, std::ostream* os) { *os << f.name; }

class speicher : public testing::TestWithParam<fall> {};

TEST_P(speicher, holt_die_bloecke_und_gibt_alle_frei) {
  const fall& f = GetParam();
  std::string aus(f.text.size() + 1, '\x7e');
  naht::zuruecksetzen(0);
  const std::int32_t r = pwd(f.passwort.c_str(), f.text.c_str(), aus.data());
  EXPECT_EQ(r, static_cast<std::int32_t>(f.text.size()));
  EXPECT_EQ(naht::geholt(), f.bloecke);
  EXPECT_EQ(naht::freigegeben(), f.bloecke.size());
}

TEST_P(speicher, jede_verweigerte_zuteilung_laesst_die_ausgabe_unberuehrt) {
  const fall& f = GetParam();
  for (std::size_t k = 1; k <= f.bloecke.size(); ++k) {
    std::string aus(f.text.size() + 1, '\x7e');
    naht::zuruecksetzen(static_cast<int>(k));
    EXPECT_EQ(pwd(f.passwort.c_str(), f.text.c_str(), aus.data()), -1) << k;
    EXPECT_EQ(aus, std::string(f.text.size() + 1, '\x7e')) << k;
    EXPECT_EQ(naht::geholt().size(), k - 1) << k;
    EXPECT_EQ(naht::freigegeben(), k - 1) << k;
  }
  naht::zuruecksetzen(0);
}

// Blocks: the reversal block of L + 1 bytes, the head block of n + 1 and the
// tail block of L - n + 1, with the split points n worked out by hand.
INSTANTIATE_TEST_SUITE_P(
    faelle, speicher,
    testing::Values(fall{"leeres_passwort", "", "Hallo Welt!", {}},
                    fall{"leerer_text", "tulpen", "", {7, 6, 2}},
                    fall{"ein_byte", "a", "Hallo", {2, 2, 1}},
                    fall{"zwei_bytes", "ab", "Hallo", {3, 2, 2}},
                    fall{"drei_bytes", "abc", "Hallo", {4, 2, 3}},
                    fall{"tulpen", "tulpen", "Hallo Welt!", {7, 6, 2}},
                    fall{"lang",
                         std::string(255, 'p'),
                         std::string(300, 't'),
                         {256, 199, 58}}),
    [](const testing::TestParamInfo<fall>& i) {
      return std::string(i.param.name);
    });

// A password longer than 255 bytes is refused before anything is obtained
// or looked up: no block, and the output untouched.
TEST(grenzen, zu_langes_passwort_holt_keinen_block) {
  for (const std::size_t l : {256U, 257U, 300U, 100000U}) {
    const std::string passwort(l, 'p');
    std::string aus(6, '\x7e');
    naht::zuruecksetzen(0);
    EXPECT_EQ(pwd(passwort.c_str(), "Hallo", aus.data()), -1) << l;
    EXPECT_EQ(naht::geholt().size(), 0U) << l;
    EXPECT_EQ(aus, std::string(6, '\x7e')) << l;
  }
}

// The password search obtains one block of working memory, whatever the
// data's size, and releases it; refused, it finds nothing and says so.
TEST(grenzen, suche_holt_einen_block) {
  const std::string daten(100000, 'x');
  pwd_fund f{};
  naht::zuruecksetzen(0);
  EXPECT_EQ(pwd_finden(daten.data(), daten.size(), nullptr, 0, 0, &f), 0);
  EXPECT_EQ(naht::geholt().size(), 1U);
  EXPECT_EQ(naht::freigegeben(), 1U);
  naht::zuruecksetzen(1);
  EXPECT_LT(pwd_finden(daten.data(), daten.size(), nullptr, 0, 0, &f), 0);
  EXPECT_EQ(naht::freigegeben(), 0U);
  naht::zuruecksetzen(0);
}

}  // namespace
