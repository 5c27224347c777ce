// SPDX-License-Identifier: MIT
#include "naht.hpp"

#include <cstdlib>
#include <vector>

namespace {

struct zustand {
  int fehler_bei;
  int versuche;
  std::vector<std::size_t> geholt;
  std::size_t freigegeben;
  bool breit = true;
  std::size_t breit_gelaufen = 0;
  std::size_t schlicht_gelaufen = 0;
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

void pwd_naht_pfad(bool breit) {
  zustand& z = stand();
  ++(breit ? z.breit_gelaufen : z.schlicht_gelaufen);
}

void pwd_naht_freigeben(void* block) {
  ++stand().freigegeben;
  std::free(block);
}

namespace naht {

void zuruecksetzen(int fehler_bei) {
  stand() = {fehler_bei, 0, {}, 0, true, 0, 0};
}

void breit(bool erlaubt) { stand().breit = erlaubt; }

const std::vector<std::size_t>& geholt() { return stand().geholt; }

std::size_t freigegeben() { return stand().freigegeben; }

pfade gelaufen() { return {stand().breit_gelaufen, stand().schlicht_gelaufen}; }

}  // namespace naht
