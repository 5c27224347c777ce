// SPDX-License-Identifier: MIT
// pwdkrypt's reader/writer ring on its own: what it writes, with and without
// its writer thread, and which side it names when a read or a write fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "plattform.hpp"
#include "pwd_c.h"
#include "ring.hpp"

namespace {

void nach_block(std::uint64_t /*position*/) {}

// A file of n bytes of a fixed sequence.
std::vector<char> anlegen(const std::string& name, std::size_t n) {
  std::vector<char> daten(n);
  for (std::size_t i = 0; i < n; ++i) {
    daten[i] = static_cast<char>((i * 131U + 7U) % 251U);
  }
  std::FILE* f = std::fopen(name.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  EXPECT_EQ(std::fwrite(daten.data(), 1, n, f), n);
  EXPECT_EQ(std::fclose(f), 0);
  return daten;
}

std::vector<char> einlesen(const std::string& name) {
  std::vector<char> daten;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) {
    daten.push_back(static_cast<char>(c));
  }
  (void)std::fclose(f);
  return daten;
}

struct schluessel {
  schluessel() { EXPECT_EQ(pwd_legen(&s, "tulpen", 6), 0); }
  pwd_schluessel s{};
};

void durch_den_ring(bool nebenbei) {
  const std::string ein_name = nebenbei ? "ring_ein_neben" : "ring_ein";
  const std::string aus_name = ein_name + ".aus";
  // Three blocks and a few bytes, so that the ring turns and ends short.
  const std::size_t n = (3 * krypt::block_groesse) + 17;
  std::vector<char> erwartet = anlegen(ein_name, n);
  const schluessel k;
  ASSERT_EQ(pwd_anwenden(&k.s, 0, erwartet.data(), n, erwartet.data()), 0);

  const plattform::griff ein = plattform::oeffnen_lesen(ein_name.c_str());
  ASSERT_NE(ein, -1);
  plattform::griff aus = plattform::zwischendatei_anlegen(aus_name.c_str());
  ASSERT_NE(aus, -1);
  const krypt::befund a =
      krypt::bloecke_wandeln(k.s, ein, aus, nebenbei, nach_block);
  EXPECT_EQ(a.wo, krypt::seite::keine);
  EXPECT_EQ(a.nr, 0);
  EXPECT_EQ(plattform::schliessen(ein), 0);
  EXPECT_EQ(plattform::zwischendatei_schliessen(aus), 0);
  EXPECT_EQ(plattform::zwischendatei_umbenennen(
                aus_name.c_str(), plattform::info_pfad(aus_name.c_str())),
            0);
  EXPECT_EQ(einlesen(aus_name), erwartet);
  (void)std::remove(ein_name.c_str());
  (void)std::remove(aus_name.c_str());
}

TEST(ring, ohne_schreiber) { durch_den_ring(false); }

TEST(ring, mit_schreiber) { durch_den_ring(true); }

// A read that fails names the input side and its reason.
TEST(ring, lesefehler) {
  const schluessel k;
  const krypt::befund a = krypt::bloecke_wandeln(k.s, -1, 1, false, nach_block);
  EXPECT_EQ(a.wo, krypt::seite::lesen);
  EXPECT_EQ(a.nr, EBADF);
}

// A write that fails names the output side, with and without the writer.
TEST(ring, schreibfehler) {
  for (const bool nebenbei : {false, true}) {
    const std::string name = "ring_schreibfehler";
    (void)anlegen(name, (2 * krypt::block_groesse) + 1);
    const schluessel k;
    const plattform::griff ein = plattform::oeffnen_lesen(name.c_str());
    ASSERT_NE(ein, -1);
    const krypt::befund a =
        krypt::bloecke_wandeln(k.s, ein, -1, nebenbei, nach_block);
    EXPECT_EQ(a.wo, krypt::seite::schreiben) << nebenbei;
    EXPECT_EQ(a.nr, EBADF) << nebenbei;
    EXPECT_EQ(plattform::schliessen(ein), 0);
    (void)std::remove(name.c_str());
  }
}

}  // namespace
