// SPDX-License-Identifier: MIT
// The command line of both programs: the order in which arguments are read,
// the forms of an option with a value, help and version, and a bad call.
// Each program keeps its own options, rules and messages; this is what they
// have in common.
#ifndef PWD_BEFEHLSZEILE_HPP
#define PWD_BEFEHLSZEILE_HPP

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
