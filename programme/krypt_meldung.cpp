// SPDX-License-Identifier: MIT
// pwdkrypt's diagnostics and its progress line, all on standard error, each
// line built whole and written at once.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "krypt.hpp"
#include "meldung.hpp"

namespace krypt {

using meldung::grund;
using meldung::zahl;

fortschritt anzeige;
std::array<bool, 3> kanal_offen{true, true, true};

bool kanal_da(griff k) {
  return k < 3 ? kanal_offen[static_cast<std::size_t>(k)]
               : plattform::info_von(k).da;
}

kanalname::kanalname(griff k) {
  if (k >= 0 && k < 3) {
    z.dazu(kanal_namen[static_cast<std::size_t>(k)]);
  } else {
    z.dazu("Deskriptor ");
    z.dazu(zahl(static_cast<unsigned long long>(k)).text());
  }
}

void fortschritt::starten(std::uint64_t bytes) {
  an = true;
  gesamt = bytes;
  beginn = plattform::uhr_ns();
  zeichnen(0);
  zuletzt = beginn;
}

void fortschritt::erreicht(std::uint64_t pos) {
  constexpr std::int64_t zehntelsekunde = 100000000;
  if (an && plattform::uhr_ns() - zuletzt >= zehntelsekunde) {
    zeichnen(pos);
    zuletzt = plattform::uhr_ns();
  }
}

void fortschritt::zeichnen(std::uint64_t pos) {
  zeile z;
  z.dazu("\rpwdkrypt: ");
  z.dazu(zahl(gesamt == 0 ? 100 : pos * 100 / gesamt).text());
  z.dazu(" %");
  const double sekunden =
      static_cast<double>(plattform::uhr_ns() - beginn) / 1e9;
  if (pos > 0 && sekunden > 0) {
    const double rate = static_cast<double>(pos) / sekunden;
    const auto rest = static_cast<unsigned long long>(
        static_cast<double>(gesamt - pos) / rate);
    z.dazu(", ");
    z.dazu(zahl(static_cast<unsigned long long>(rate / 1048576.0)).text());
    z.dazu(" MiB/s, noch ");
    z.dazu(zahl(rest / 60).text());
    z.dazu(rest % 60 < 10 ? ":0" : ":");
    z.dazu(zahl(rest % 60).text());
  }
  const std::size_t breite = z.laenge - 1;
  for (std::size_t i = breite; i < gezeichnet; ++i) {
    z.dazu(" ");
  }
  gezeichnet = breite;
  (void)plattform::schreiben(2, z.platz.data(), z.laenge);
}

void fortschritt::loeschen() {
  if (gezeichnet == 0) {
    return;
  }
  zeile z;
  z.dazu("\r");
  for (std::size_t i = 0; i < gezeichnet; ++i) {
    z.dazu(" ");
  }
  z.dazu("\r");
  gezeichnet = 0;
  (void)plattform::schreiben(2, z.platz.data(), z.laenge);
}

namespace {

// A diagnostic line, with the program's name in front or, for a line that
// follows one, without.
void zeile_melden(void* /*ziel*/, bool mit_namen,
                  std::initializer_list<std::string_view> teile) {
  anzeige.loeschen();
  zeile z;
  if (mit_namen) {
    z.dazu("pwdkrypt: ");
  }
  for (const std::string_view teil : teile) {
    z.dazu(teil);
  }
  z.dazu(plattform::zeilenende);
  (void)plattform::schreiben(2, z.platz.data(), z.laenge);
}

}  // namespace

void melde(std::initializer_list<std::string_view> teile) {
  zeile_melden(nullptr, true, teile);
}

zitiert::zitiert(std::string_view name) {
  constexpr bool strich = std::string_view(plattform::pfadstriche).find('\\') !=
                          std::string_view::npos;
  const meldung::gezeigt_bis<1024, true, strich> n(name);
  z.dazu("'");
  z.dazu(n.text());
  z.dazu("'");
}

rueckgabewert gescheitert(std::string_view name, std::string_view was,
                          fehlernr nr) {
  melde({name, ": ", was, " gescheitert: ", grund(nr)});
  return 1;
}

const befehlszeile::stimme aufrufstimme{"pwdkrypt", zeile_melden, nullptr};

rueckgabewert falscher_aufruf(std::initializer_list<std::string_view> teile) {
  (void)befehlszeile::falsch(aufrufstimme, teile);
  return 2;
}

}  // namespace krypt
