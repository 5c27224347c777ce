// SPDX-License-Identifier: MIT
// Where pwdkrypt's password comes from: a file, a descriptor, the
// environment or the terminal, and what it must be.
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "krypt.hpp"
#include "meldung.hpp"

namespace krypt {

namespace {

using meldung::zahl;

// Reads the first line from `g`, without LF or CR LF. 0 or errno.
fehlernr erste_zeile(griff g, passwort& p) {
  std::array<char, 512> stueck{};
  bool zeilenende = false;
  while (!zeilenende && p.laenge <= p.bytes.size()) {
    const long long r = plattform::lesen(g, stueck.data(), stueck.size());
    if (r < 0) {
      stueck.fill('\0');
      return errno;
    }
    if (r == 0) {
      break;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(r); ++i) {
      if (stueck[i] == '\n') {
        zeilenende = true;
        break;
      }
      if (p.laenge < p.bytes.size()) {
        p.bytes[p.laenge] = stueck[i];
      }
      ++p.laenge;
    }
  }
  stueck.fill('\0');
  if (zeilenende && p.laenge > 0 && p.laenge <= p.bytes.size() &&
      p.bytes[p.laenge - 1] == '\r') {
    --p.laenge;
  }
  return 0;
}

// Asks at the terminal; with `zweimal` a second time, and both answers must
// agree. 0, or the exit status.
rueckgabewert passwort_fragen(passwort& p, bool zweimal) {
  p.herkunft = "dem Terminal";
  switch (plattform::passwort_fragen("Passwort: ", p.bytes.data(),
                                     p.bytes.size(), p.laenge)) {
    case plattform::frage::gelesen:
      break;
    case plattform::frage::kein_terminal:
      return falscher_aufruf(
          {"kein Passwort: weder --passwort-datei, "
           "--passwort-fd noch ",
           passwort_variable, " gegeben, und kein Terminal zum Fragen"});
    case plattform::frage::fehler:
      return gescheitert("Terminal", "Lesen", errno);
  }
  if (!zweimal || p.laenge == 0) {
    return 0;
  }
  passwort wieder;
  switch (
      plattform::passwort_fragen("Passwort wiederholen: ", wieder.bytes.data(),
                                 wieder.bytes.size(), wieder.laenge)) {
    case plattform::frage::gelesen:
      break;
    case plattform::frage::kein_terminal:
    case plattform::frage::fehler:
      return gescheitert("Terminal", "Lesen", errno);
  }
  if (wieder.laenge != p.laenge || wieder.bytes != p.bytes) {
    melde({"die beiden Passwoerter stimmen nicht ueberein; nichts geaendert"});
    return 1;
  }
  return 0;
}

}  // namespace

befehl quelle_pruefen(const aufruf& a) {
  // With -i the data come from the files alone.
  const char* eingabe = a.dateien.empty() ? nullptr : a.dateien[0];
  if (a.ersetzen || a.passwort_quelle == quelle::keine ||
      (eingabe == nullptr && !kanal_offen[0]) ||
      (a.passwort_quelle == quelle::deskriptor && !kanal_da(a.passwort_fd))) {
    return befehl::lauf;
  }
  if (!plattform::dieselbe(a.eingabe_blick, a.passwort_blick)) {
    return befehl::lauf;
  }
  const zitiert ein_name(eingabe != nullptr ? eingabe : "");
  const std::string_view daten =
      eingabe != nullptr ? "die Eingabedatei " : "die Standardeingabe";
  const std::string_view datei = eingabe != nullptr ? ein_name.text() : "";
  falscher_aufruf(
      {quellenname(a).text(), " ist dieselbe Quelle wie ", daten, datei});
  return befehl::falsch;
}

rueckgabewert passwort_holen(const aufruf& a, passwort& p) {
  if (a.passwort_quelle == quelle::datei) {
    p.herkunft = "--passwort-datei";
    const zitiert name(a.passwort_datei);
    griff g = -1;
    if (const rueckgabewert s = gesehen_oeffnen(
            a.passwort_datei, a.passwort_blick, false, name.text(), g)) {
      return s;
    }
    const fehlernr nr = erste_zeile(g, p);
    (void)plattform::schliessen(g);
    if (nr != 0) {
      return gescheitert(name.text(), "Lesen", nr);
    }
  } else if (a.passwort_quelle == quelle::deskriptor) {
    p.herkunft = "--passwort-fd";
    const zahl n(static_cast<unsigned long long>(a.passwort_fd));
    zeile name;
    name.dazu("Deskriptor ");
    name.dazu(n.text());
    const bool zu = !a.passwort_fd_offen ||
                    (a.passwort_fd < 3 &&
                     !kanal_offen[static_cast<std::size_t>(a.passwort_fd)]);
    if (const fehlernr nr = zu ? EBADF : erste_zeile(a.passwort_fd, p)) {
      return gescheitert(name.text(), "Lesen", nr);
    }
  } else if (const char* wert = plattform::umgebung(passwort_variable)) {
    p.herkunft = passwort_variable;
    p.laenge = std::strlen(wert);
    std::memcpy(p.bytes.data(), wert,
                p.laenge < p.bytes.size() ? p.laenge : p.bytes.size());
  } else if (const rueckgabewert status = passwort_fragen(p, a.ersetzen)) {
    return status;
  }
  if (p.laenge == 0) {
    return falscher_aufruf({"Passwort aus ", p.herkunft, " ist leer"});
  }
  if (p.laenge > passwort_max) {
    return falscher_aufruf(
        {"Passwort aus ", p.herkunft, " ist laenger als 255 Bytes"});
  }
  if (std::memchr(p.bytes.data(), '\0', p.laenge) != nullptr) {
    return falscher_aufruf(
        {"Passwort aus ", p.herkunft, " enthaelt ein Nullbyte"});
  }
  return 0;
}

}  // namespace krypt
