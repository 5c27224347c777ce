// SPDX-License-Identifier: MIT
// Where pwdkrypt's result goes: the input opened and the target checked
// before the password is asked, then a temporary file beside the target
// with its owner and rights, brought onto the disk and put in its place
// only when every byte has arrived.
#include <cerrno>
#include <cstddef>
#include <string_view>

#include "krypt.hpp"
#include "meldung.hpp"

namespace krypt {

namespace {

using meldung::grund;
using meldung::zahl;

// Records the names of a job's input and output for its messages.
void namen_setzen(auftrag& t, std::string_view ein, std::string_view aus) {
  t.namen.dazu(ein);
  t.namen.dazu(aus);
  const std::size_t n =
      ein.size() < t.namen.laenge ? ein.size() : t.namen.laenge;
  t.ein_name = {t.namen.platz.data(), n};
  t.aus_name = {t.namen.platz.data() + n, t.namen.laenge - n};
}

// Checks a target file without writing it: a symbolic link stays, and the
// file it ends in is replaced or made. 0, or the exit status.
rueckgabewert ziel_pruefen(const char* ziel, auftrag& t) {
  t.ziel = plattform::ersetzbarer_pfad(ziel, t.ziel_platz);
  if (t.ziel == nullptr) {
    return gescheitert(t.aus_name, "Aufloesen", errno);
  }
  errno = 0;
  t.ziel_info = plattform::info_pfad(t.ziel);
  int nr = 0;
  std::string_view was = "Oeffnen";
  if (t.ziel_info.verzeichnis) {
    nr = EISDIR;
  } else if (t.ziel_info.regulaer) {
    was = "Oeffnen zum Schreiben";
    nr = plattform::schreibbar(t.ziel);
  } else if (!t.ziel_info.da && errno != ENOENT && errno != ENOTDIR) {
    nr = errno;
  } else if (!t.ziel_info.da) {
    was = "Anlegen";
    nr = plattform::ordner_da(t.ziel);
  }
  return nr == 0 ? 0 : gescheitert(t.aus_name, was, nr);
}

}  // namespace

rueckgabewert vorbereiten(const aufruf& a, const char* eingabe,
                          const char* ziel, auftrag& t) {
  t.eingabe = eingabe;
  const zitiert ein_zitiert(eingabe != nullptr ? eingabe : "");
  const std::string_view ein_name =
      eingabe != nullptr ? ein_zitiert.text() : kanal_namen[0];
  griff strom = -1;
  if (ist_standardausgabe(ziel)) {
    strom = 1;
  } else if (!a.ersetzen) {
    strom = plattform::standardkanal(ziel);
  }
  const zitiert ziel_zitiert(ziel != nullptr ? ziel : "");
  namen_setzen(t, ein_name,
               strom != -1 ? kanal_namen[static_cast<std::size_t>(strom)]
                           : ziel_zitiert.text());
  if (eingabe == nullptr) {
    if (!kanal_offen[0]) {
      return gescheitert(t.ein_name, "Lesen", EBADF);
    }
    t.ein = 0;
  } else {
    t.ein = plattform::oeffnen_lesen(eingabe);
    if (t.ein == -1) {
      return gescheitert(t.ein_name, "Oeffnen", errno);
    }
  }
  t.ein_info = plattform::info_von(t.ein);
  int status = 0;
  if (a.ersetzen && t.ein_info.namen > 1 && !a.erzwingen) {
    melde({t.ein_name, " hat ", zahl(t.ein_info.namen).text(),
           " Namen (harte Verweise) und bleibt unveraendert; -f ersetzt sie "
           "trotzdem, die anderen Namen behalten dann den alten Inhalt"});
    status = 1;
  } else if (strom != -1) {
    t.aus.g = strom;
    if (!kanal_offen[static_cast<std::size_t>(strom)]) {
      status = gescheitert(t.aus_name, "Schreiben", EBADF);
    }
  } else {
    status = ziel_pruefen(ziel, t);
  }
  if (status != 0 && eingabe != nullptr) {
    (void)plattform::schliessen(t.ein);
  }
  return status;
}

// Opens the output of a prepared job: a file that is no regular one as it
// is, else a temporary file beside the target with the target's owner and
// permission bits, or for a new target those of a regular input. 0, or the
// exit status.
rueckgabewert ausgabe_oeffnen(auftrag& t) {
  ausgabe& aus = t.aus;
  if (t.ziel == nullptr) {
    return 0;
  }
  if (t.ziel_info.da && !t.ziel_info.regulaer) {
    aus.g = plattform::oeffnen_schreiben(t.ziel);
    if (aus.g == -1) {
      return gescheitert(t.aus_name, "Oeffnen", errno);
    }
    aus.eigen = true;
    return 0;
  }
  aus.g = plattform::zwischendatei_anlegen(t.ziel);
  if (aus.g == -1) {
    return gescheitert(t.aus_name, "Anlegen der Zwischendatei", errno);
  }
  aus.eigen = true;
  aus.zwischen = true;
  unsigned rechte = plattform::neue_rechte();
  if (t.ziel_info.da) {
    rechte = t.ziel_info.rechte;
    if (const int nr = plattform::besitzer_setzen(aus.g, t.ziel_info)) {
      melde({t.aus_name, ": Besitzer und Gruppe bleiben nicht erhalten: ",
             grund(nr), "; die Datei gehoert nun dem Aufrufer"});
    }
  } else if (t.ein_info.regulaer) {
    rechte = plattform::neue_rechte(t.ein_info.rechte & 0777U);
  }
  if (const int nr = plattform::rechte_setzen(aus.g, rechte)) {
    return gescheitert(t.aus_name, "Setzen der Rechte", nr);
  }
  return 0;
}

// Brings the temporary file onto the disk and puts it in the target's
// place. 0, or the exit status (the temporary file is gone then).
rueckgabewert ausgabe_abschliessen(auftrag& t) {
  ausgabe& aus = t.aus;
  if (!aus.eigen) {
    return 0;
  }
  if (!aus.zwischen) {
    aus.eigen = false;
    const int nr = plattform::schliessen(aus.g);
    return nr == 0 ? 0 : gescheitert(t.aus_name, "Schliessen", nr);
  }
  std::string_view was = "Sichern";
  int nr = plattform::sichern(aus.g);
  if (nr == 0) {
    was = "Schliessen";
    nr = plattform::zwischendatei_schliessen(aus.g);
  }
  if (nr == 0) {
    was = "Ersetzen";
    nr = plattform::zwischendatei_umbenennen(t.ziel);
  }
  aus.eigen = false;
  aus.zwischen = false;
  if (nr != 0) {
    plattform::zwischendatei_entfernen(aus.g);
    return gescheitert(t.aus_name, was, nr);
  }
  nr = plattform::eintrag_sichern(t.ziel);
  return nr == 0 ? 0
                 : gescheitert(t.aus_name, "Sichern des Verzeichnisses", nr);
}

// Leaves no trace of a failed run: the temporary file goes, a file opened
// as it is gets closed.
void ausgabe_verwerfen(ausgabe& aus) {
  if (aus.zwischen) {
    plattform::zwischendatei_entfernen(aus.g);
  } else if (aus.eigen) {
    (void)plattform::schliessen(aus.g);
  }
  aus.zwischen = false;
  aus.eigen = false;
}

}  // namespace krypt
