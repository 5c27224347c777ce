// SPDX-License-Identifier: MIT
// The command line of both programs: the order in which arguments are read,
// the forms of an option with a value, help and version, and a bad call.
// Each program keeps its own options, rules and messages; this is what they
// have in common.
#ifndef PWD_BEFEHLSZEILE_HPP
#define PWD_BEFEHLSZEILE_HPP

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "plattform.hpp"

namespace befehlszeile {

// What the command line asks for.
enum class befehl { lauf, hilfe, version, falsch };

// How a program writes a diagnostic line to standard error: with its name
// in front or, for a line that follows one, without.
struct stimme {
  std::string_view programm;
  void (*melden)(void* ziel, bool mit_namen,
                 std::initializer_list<std::string_view> teile);
  void* ziel;
};

// A bad call: the diagnostic, then a line that says where help is.
befehl falsch(const stimme& s, std::initializer_list<std::string_view> teile);

// A long option of a program: its name with the two dashes, and whether it
// takes a value.
struct lang {
  std::string_view name;
  bool mit_wert;
};

// How an argument stands: a long option of the program, short ones (two
// bytes at least, starting with a single '-'), both before "--", or an
// operand before or after "--".
enum class art { lang, kurz, operand, nach_strichen };

// An argument as a program is handed it.
struct argument {
  art a = art::operand;
  std::size_t lang = 0;        // art::lang: its index in the program's list
  const char* wert = nullptr;  // art::lang with a value; null when none came
};

// Goes through the arguments in order: the first help, version or bad
// argument decides. "--" ends the options, "-h", "--hilfe" and "--help" ask
// for help, "--version" for the version. A long option is named whole or by
// a prefix that no other one begins with (or only one of the same meaning:
// "--h" is help); its value is "--name=WERT" or the next argument. A long
// option that is unknown or ambiguous (the message names the candidates), or
// "=WERT" after one that takes none, is a bad call, said with `s`. Every
// other argument goes to `eins`, which may move i on past a value that it
// takes.
befehl durchgehen(int argc, char** argv, std::span<const lang> lange,
                  const stimme& s,
                  befehl (*eins)(void* ziel, int argc, char** argv, int& i,
                                 const argument& a),
                  void* ziel);

// One row of a program's option table as the help and the shells'
// completion show it. The build writes the completion files from these rows
// in the source (vervollstaendigung/erzeugen.cmake), so a row's first four
// fields stay plain literals, in this order.
struct beschreibung {
  char kurz;              // the short name, '\0' for none
  std::string_view lang;  // the long name; names of one meaning joined by ", "
  // What it takes, as the help names it ("DATEI", "N", "TEXT"); empty
  // when it takes nothing.
  std::string_view platzhalter;
  std::string_view knapp;  // a few words, for the shells' completion
  std::string_view hilfe;  // its lines in the help, joined by LF
};

// The options of the command line itself, after a program's own.
inline constexpr std::array<beschreibung, 2> eigene_beschreibungen{{
    {'h', "--hilfe, --help", "", "die Hilfe zeigen",
     "diese Hilfe zeigen und beenden"},
    {'\0', "--version", "", "die Version zeigen",
     "die Version zeigen und beenden"},
}};

namespace innen {

// The column where the lines of an option's description start.
inline constexpr std::size_t spalte = 21;

struct schreiber {
  char* ziel;
  std::size_t n = 0;
  constexpr void dazu(std::string_view t) {
    for (const char c : t) {
      if (ziel != nullptr) {
        ziel[n] = c;
      }
      ++n;
    }
  }
  constexpr void leer(std::size_t k) {
    for (std::size_t i = 0; i < k; ++i) {
      dazu(" ");
    }
  }
};

// An option's names as the help shows them: "-o DATEI, --ausgabe=DATEI,
// --ausgabe DATEI", "-i, --ersetzen".
constexpr void namen(schreiber& s, const beschreibung& b) {
  if (b.kurz != '\0') {
    const char kurz[] = {'-', b.kurz};
    s.dazu({kurz, 2});
    if (!b.platzhalter.empty()) {
      s.dazu(" ");
      s.dazu(b.platzhalter);
    }
    s.dazu(", ");
  }
  std::string_view rest = b.lang;
  for (;;) {
    const std::size_t komma = rest.find(", ");
    const std::string_view name = rest.substr(0, komma);
    s.dazu(name);
    if (!b.platzhalter.empty()) {
      s.dazu("=");
      s.dazu(b.platzhalter);
      s.dazu(", ");
      s.dazu(name);
      s.dazu(" ");
      s.dazu(b.platzhalter);
    }
    if (komma == std::string_view::npos) {
      return;
    }
    s.dazu(", ");
    rest.remove_prefix(komma + 2);
  }
}

// One option: its names, two blanks in, and its lines from column 21 on:
// the first beside the names where they leave two blanks before it, else
// on a line of its own.
constexpr void option(schreiber& s, const beschreibung& b) {
  s.dazu("  ");
  const std::size_t anfang = s.n;
  namen(s, b);
  const std::size_t breite = 2 + s.n - anfang;
  if (breite + 2 <= spalte) {
    s.leer(spalte - breite);
  } else {
    s.dazu("\n");
    s.leer(spalte);
  }
  std::string_view rest = b.hilfe;
  for (bool erste = true; !rest.empty(); erste = false) {
    if (!erste) {
      s.leer(spalte);
    }
    const std::size_t lf = rest.find('\n');
    if (lf == std::string_view::npos) {
      s.dazu(rest);
      s.dazu("\n");
      return;
    }
    s.dazu(rest.substr(0, lf + 1));
    rest.remove_prefix(lf + 1);
  }
}

}  // namespace innen

// The help: `kopf`, every row of `zeilen` (a table whose rows are, or
// begin with, a beschreibung), the command line's own options, `fuss`.
// Written to `ziel` unless it is null; the length either way.
template <typename tabelle>
constexpr std::size_t hilfe_schreiben(std::string_view kopf,
                                      const tabelle& zeilen,
                                      std::string_view fuss, char* ziel) {
  innen::schreiber s{ziel};
  s.dazu(kopf);
  for (const beschreibung& b : zeilen) {
    innen::option(s, b);
  }
  for (const beschreibung& b : eigene_beschreibungen) {
    innen::option(s, b);
  }
  s.dazu(fuss);
  return s.n;
}

// The help made whole at compile time, as hilfe_schreiben writes it.
template <std::size_t laenge>
struct hilfetext {
  std::array<char, laenge> z{};
  [[nodiscard]] constexpr std::string_view text() const {
    return {z.data(), z.size()};
  }
};

// The length of the longest line of `text`, without its LF: a help whose
// lines stay under 80 fits every terminal.
constexpr std::size_t breiteste_zeile(std::string_view text) {
  std::size_t breiteste = 0;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::size_t n = lf == std::string_view::npos ? text.size() : lf;
    breiteste = n > breiteste ? n : breiteste;
    text.remove_prefix(lf == std::string_view::npos ? n : n + 1);
  }
  return breiteste;
}

// The help of a program whose `teile` name its parts: static constexpr
// members `kopf`, `zeilen` (the option table) and `fuss`.
template <typename teile>
constexpr auto hilfe_bauen() {
  constexpr std::size_t laenge =
      hilfe_schreiben(teile::kopf, teile::zeilen, teile::fuss, nullptr);
  hilfetext<laenge> h;
  (void)hilfe_schreiben(teile::kopf, teile::zeilen, teile::fuss, h.z.data());
  return h;
}

// Hands help or version text to `teil` in pieces, every LF as the system's
// line end.
template <typename ziel>
void zeigen(std::string_view text, ziel teil) {
  for (;;) {
    const std::size_t lf = text.find('\n');
    teil(text.substr(0, lf));
    if (lf == std::string_view::npos) {
      return;
    }
    teil(std::string_view(plattform::zeilenende));
    text.remove_prefix(lf + 1);
  }
}

}  // namespace befehlszeile

#endif
