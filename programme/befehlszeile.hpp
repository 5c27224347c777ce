// SPDX-License-Identifier: MIT
// The command line of both programs: the order in which arguments are read,
// the forms of an option with a value, help and version, and a bad call.
// Each program keeps its own options, rules and messages; this is what they
// have in common.
#ifndef PWD_BEFEHLSZEILE_HPP
#define PWD_BEFEHLSZEILE_HPP

#include <initializer_list>
#include <string_view>

#include "plattform.hpp"

namespace befehlszeile {

// What the command line asks for.
enum class befehl { lauf, hilfe, version, falsch };

// How an argument stands: an option (two bytes at least, starting with '-',
// before "--"), or an operand before or after "--".
enum class art { option, operand, nach_strichen };

// Goes through the arguments in order: the first help, version or bad
// argument decides. "--" ends the options, "-h", "--hilfe" and "--help" ask
// for help, "--version" for the version; every other argument goes to
// `eins`, which may move i on past a value that it takes.
befehl durchgehen(int argc, char** argv,
                  befehl (*eins)(void* ziel, int argc, char** argv, int& i,
                                 art a),
                  void* ziel);

// Whether argument i is the option `name` with its value, as "--name=WERT"
// or "--name WERT". For the second form i moves on to the value, and `wert`
// is null when no argument follows.
bool mit_wert(std::string_view name, int argc, char** argv, int& i,
              const char*& wert);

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
