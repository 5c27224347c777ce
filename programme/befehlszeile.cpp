// SPDX-License-Identifier: MIT
#include "befehlszeile.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "meldung.hpp"

namespace befehlszeile {

namespace {

using meldung::gezeigt;

// The long options of every program, and what each asks for.
struct eigene {
  std::string_view name;
  befehl b;
};

constexpr std::array<eigene, 3> eigene_optionen{{
    {"--hilfe", befehl::hilfe},
    {"--help", befehl::hilfe},
    {"--version", befehl::version},
}};

// What a long option names: `treffer` counts the options it stands for,
// those of one meaning once; with one, it is the program's option `lang`
// or, where `e` is set, one of the command line's own.
struct gefunden {
  std::size_t treffer = 0;
  std::size_t lang = 0;
  const eigene* e = nullptr;
};

// The option that `name` is, or else every one that it is a prefix of.
gefunden suchen(std::string_view name, std::span<const lang> lange) {
  for (std::size_t k = 0; k < lange.size(); ++k) {
    if (lange[k].name == name) {
      return {1, k, nullptr};
    }
  }
  const auto* const ganz =
      std::find_if(eigene_optionen.begin(), eigene_optionen.end(),
                   [name](const eigene& t) { return t.name == name; });
  if (ganz != eigene_optionen.end()) {
    return {1, 0, ganz};
  }
  gefunden g;
  for (std::size_t k = 0; k < lange.size(); ++k) {
    if (lange[k].name.starts_with(name)) {
      ++g.treffer;
      g.lang = k;
    }
  }
  for (const eigene& e : eigene_optionen) {
    if (e.name.starts_with(name)) {
      // --hilfe and --help ask for the same, and count once.
      if (g.e == nullptr || g.e->b != e.b) {
        ++g.treffer;
      }
      g.e = &e;
    }
  }
  return g;
}

// Argument i as a long option: help, version, or one of the program's
// handed on with its value.
befehl lang_lesen(int argc, char** argv, int& i, std::span<const lang> lange,
                  const stimme& s, argument& a) {
  const std::string_view arg = argv[i];
  const std::size_t gleich = arg.find('=');
  const std::string_view name = arg.substr(0, gleich);
  const gefunden g = name.size() > 2 ? suchen(name, lange) : gefunden{};
  if (g.treffer > 1) {
    meldung::text_bis<512> liste;
    const auto nennen = [&liste, name](std::string_view kandidat) {
      if (kandidat.starts_with(name)) {
        liste.dazu(liste.laenge == 0 ? "" : ", ");
        liste.dazu(kandidat);
      }
    };
    for (const lang& l : lange) {
      nennen(l.name);
    }
    for (const eigene& e : eigene_optionen) {
      nennen(e.name);
    }
    return falsch(s, {"Option '", gezeigt(name).text(),
                      "' ist mehrdeutig: ", liste.text()});
  }
  const bool mit_wert =
      g.treffer == 1 && g.e == nullptr && lange[g.lang].mit_wert;
  if (g.treffer == 0 || (gleich != std::string_view::npos && !mit_wert)) {
    return falsch(s, {"unbekannte Option '", gezeigt(arg).text(), "'"});
  }
  if (g.e != nullptr) {
    return g.e->b;
  }
  a.a = art::lang;
  a.lang = g.lang;
  if (gleich != std::string_view::npos) {
    a.wert = argv[i] + gleich + 1;
  } else if (mit_wert) {
    a.wert = i + 1 < argc ? argv[++i] : nullptr;
  }
  return befehl::lauf;
}

}  // namespace

befehl durchgehen(int argc, char** argv, std::span<const lang> lange,
                  const stimme& s,
                  befehl (*eins)(void* ziel, int argc, char** argv, int& i,
                                 const argument& a),
                  void* ziel) {
  bool optionen_zu_ende = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    argument a;
    befehl b = befehl::lauf;
    if (optionen_zu_ende) {
      a.a = art::nach_strichen;
    } else if (arg.size() < 2 || arg[0] != '-') {
      a.a = art::operand;
    } else if (arg == "--") {
      optionen_zu_ende = true;
      continue;
    } else if (arg == "-h") {
      b = befehl::hilfe;
    } else if (arg.starts_with("--")) {
      b = lang_lesen(argc, argv, i, lange, s, a);
    } else {
      a.a = art::kurz;
    }
    if (b == befehl::lauf) {
      b = eins(ziel, argc, argv, i, a);
    }
    if (b != befehl::lauf) {
      return b;
    }
  }
  return befehl::lauf;
}

befehl falsch(const stimme& s, std::initializer_list<std::string_view> teile) {
  s.melden(s.ziel, true, teile);
  s.melden(s.ziel, false, {"Hilfe mit: ", s.programm, " --hilfe"});
  return befehl::falsch;
}

}  // namespace befehlszeile
