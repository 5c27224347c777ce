// SPDX-License-Identifier: MIT
#include "befehlszeile.hpp"

namespace befehlszeile {

befehl durchgehen(int argc, char** argv,
                  befehl (*eins)(void* ziel, int argc, char** argv, int& i,
                                 art a),
                  void* ziel) {
  bool optionen_zu_ende = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    befehl b = befehl::lauf;
    if (optionen_zu_ende) {
      b = eins(ziel, argc, argv, i, art::nach_strichen);
    } else if (arg.size() < 2 || arg[0] != '-') {
      b = eins(ziel, argc, argv, i, art::operand);
    } else if (arg == "--") {
      optionen_zu_ende = true;
    } else if (arg == "-h" || arg == "--hilfe" || arg == "--help") {
      b = befehl::hilfe;
    } else if (arg == "--version") {
      b = befehl::version;
    } else {
      b = eins(ziel, argc, argv, i, art::option);
    }
    if (b != befehl::lauf) {
      return b;
    }
  }
  return befehl::lauf;
}

bool mit_wert(std::string_view name, int argc, char** argv, int& i,
              const char*& wert) {
  const std::string_view arg = argv[i];
  if (arg == name) {
    wert = i + 1 < argc ? argv[++i] : nullptr;
    return true;
  }
  if (arg.starts_with(name) && arg.size() > name.size() &&
      arg[name.size()] == '=') {
    wert = argv[i] + name.size() + 1;
    return true;
  }
  return false;
}

befehl falsch(const stimme& s, std::initializer_list<std::string_view> teile) {
  s.melden(s.ziel, true, teile);
  s.melden(s.ziel, false, {"Hilfe mit: ", s.programm, " --hilfe"});
  return befehl::falsch;
}

}  // namespace befehlszeile
