// SPDX-License-Identifier: MIT
#include "naht.hpp"

#include <array>
#include <cstdlib>
#include <vector>

namespace {

struct zustand {
  int fehler_bei;
  int versuche;
  std::vector<std::size_t> geholt;
  std::size_t freigegeben;
  bool breit = true;
  std::array<std::size_t, pwd_innen::wege> wege{};
};

zustand& stand() {
  static zustand z{[] {
                     const char* wert = std::getenv("PWD_NAHT_FEHLER");
                     return wert != nullptr ? std::atoi(wert) : 0;
                   }(),
                   0,
                   {},
                   0};
  return z;
}

}  // namespace

void* pwd_naht_holen(std::size_t groesse) {
  zustand& z = stand();
  if (++z.versuche == z.fehler_bei) {
    return nullptr;
  }
  void* block = std::calloc(groesse, 1);
  if (block != nullptr) {
    z.geholt.push_back(groesse);
  }
  return block;
}

bool pwd_naht_breit() { return stand().breit; }

void pwd_naht_weg(pwd_innen::weg w) {
  ++stand().wege.at(static_cast<std::size_t>(w));
}

void pwd_naht_freigeben(void* block) {
  ++stand().freigegeben;
  std::free(block);
}

namespace naht {

void zuruecksetzen(int fehler_bei) {
  stand() = {fehler_bei, 0, {}, 0, true, {}};
}

void breit(bool erlaubt) { stand().breit = erlaubt; }

const std::vector<std::size_t>& geholt() { return stand().geholt; }

std::size_t freigegeben() { return stand().freigegeben; }

std::size_t gezaehlt(pwd_innen::weg w) {
  return stand().wege.at(static_cast<std::size_t>(w));
}

pfade gelaufen() {
  return {gezaehlt(pwd_innen::weg::umsetzen_breit),
          gezaehlt(pwd_innen::weg::umsetzen_schlicht)};
}

}  // namespace naht
