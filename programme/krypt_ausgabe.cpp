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

// Notes an extended attribute that could not be copied, for the message
// after the commit.
void attribut_verloren(void* ziel, const char* name, fehlernr nr) {
  zeile& z = *static_cast<zeile*>(ziel);
  z.dazu(z.laenge > 0 ? ", " : "");
  z.dazu(name != nullptr ? meldung::gezeigt_bis<255>(name).text() : "alle");
  z.dazu(" (");
  z.dazu(grund(nr));
  z.dazu(")");
}

// Records the names of a job's input and output for its messages.
void namen_setzen(auftrag& t, std::string_view ein, std::string_view aus) {
  t.namen.dazu(ein);
  t.namen.dazu(aus);
  const std::size_t n =
      ein.size() < t.namen.laenge ? ein.size() : t.namen.laenge;
  t.ein_name = {t.namen.platz.data(), n};
  t.aus_name = {t.namen.platz.data() + n, t.namen.laenge - n};
}

// Whether the target is still as first seen: with -i the input, at its
// name, of the same identity, size and times; else the file of the
// target's name, or still none. 0, or the exit status.
rueckgabewert unveraendert(const auftrag& t) {
  const plattform::dateiinfo pfad = plattform::info_pfad(t.ziel);
  std::string_view was;
  if (t.gesperrt) {
    was = anders(t.ein_info, pfad);
    if (was.empty()) {
      was = anders(t.ein_info, plattform::info_von(t.ein));
    }
  } else {
    was = anders(t.ziel_info, pfad);
  }
  return was.empty() ? 0 : geaendert(t.aus_name, was);
}

// Checks a target file without writing it: a symbolic link stays, and the
// file it ends in is replaced or made, which its folder must allow. With
// `erzwingen` the caller's own file need not be writable. 0, or the exit
// status.
rueckgabewert ziel_pruefen(const char* ziel, bool erzwingen, auftrag& t) {
  t.ziel = plattform::ersetzbarer_pfad(ziel, t.ziel_platz);
  if (t.ziel == nullptr) {
    return gescheitert(t.aus_name, "Aufloesen", errno);
  }
  errno = 0;
  t.ziel_info = plattform::info_pfad(t.ziel);
  fehlernr nr = 0;
  std::string_view was = "Oeffnen";
  if (t.ziel_info.verzeichnis) {
    nr = EISDIR;
  } else if (t.ziel_info.regulaer) {
    was = "Oeffnen zum Schreiben";
    if (!erzwingen || !plattform::eigene_datei(t.ziel_info)) {
      nr = plattform::schreibbar(t.ziel);
    }
  } else if (!t.ziel_info.da && errno != ENOENT && errno != ENOTDIR) {
    nr = errno;
  } else if (!t.ziel_info.da) {
    was = "Anlegen";
    nr = plattform::ordner_da(t.ziel);
  }
  // A temporary file is made in the folder and renamed over the target.
  if (nr == 0 && (t.ziel_info.regulaer || !t.ziel_info.da)) {
    was = "Anlegen der Zwischendatei";
    nr = plattform::ordner_beschreibbar(t.ziel);
    if (nr == 0) {
      was = "Ersetzen";
      nr = plattform::ersetzen_erlaubt(t.ziel, t.ziel_info);
    }
  }
  return nr == 0 ? 0 : gescheitert(t.aus_name, was, nr);
}

}  // namespace

rueckgabewert vorbereiten(const aufruf& a, const char* eingabe,
                          const plattform::dateiinfo* blick, const char* ziel,
                          auftrag& t) {
  t.eingabe = eingabe;
  const zitiert ein_zitiert(eingabe != nullptr ? eingabe : "");
  const std::string_view ein_name =
      eingabe != nullptr ? ein_zitiert.text() : kanal_namen[0];
  griff strom = -1;
  if (ist_standardausgabe(ziel)) {
    strom = 1;
  } else if (!a.ersetzen) {
    strom = plattform::deskriptor_von(ziel);
  }
  const zitiert ziel_zitiert(ziel != nullptr ? ziel : "");
  namen_setzen(t, ein_name,
               strom != -1 ? kanalname(strom).text() : ziel_zitiert.text());
  // Before the input is opened, which could take the number of one closed.
  if (strom != -1 && !kanal_da(strom)) {
    return gescheitert(t.aus_name, "Schreiben", EBADF);
  }
  if (eingabe == nullptr) {
    if (!kanal_offen[0]) {
      return gescheitert(t.ein_name, "Lesen", EBADF);
    }
    t.ein = 0;
  } else if (const rueckgabewert s = gesehen_oeffnen(
                 eingabe,
                 blick != nullptr ? *blick : plattform::info_pfad(eingabe),
                 false, t.ein_name, t.ein)) {
    return s;
  }
  t.ein_info = plattform::info_von(t.ein);
  rueckgabewert status = 0;
  if (a.ersetzen && t.ein_info.namen > 1 && !a.erzwingen) {
    melde({t.ein_name, " hat ", zahl(t.ein_info.namen).text(),
           " Namen (harte Verweise) und bleibt unveraendert; -f ersetzt sie "
           "trotzdem, die anderen Namen behalten dann den alten Inhalt"});
    status = 1;
  } else if (strom != -1) {
    // Written as the stream it is: in order with what else goes there, in
    // its own mode (appending, say), and never closed here.
    t.aus.g = strom;
  } else {
    status = ziel_pruefen(ziel, a.ersetzen && a.erzwingen, t);
  }
  if (status != 0 && eingabe != nullptr) {
    (void)plattform::schliessen(t.ein);
  }
  return status;
}

rueckgabewert eingabe_sperren(auftrag& t) {
  rueckgabewert status = 0;
  if (plattform::sperren(t.ein) != 0) {
    melde({t.ein_name,
           ": die Datei ist von einem anderen Prozess gesperrt; sie bleibt "
           "unveraendert"});
    status = 1;
  } else {
    // Still the file that vorbereiten opened as first seen.
    t.gesperrt = true;
    status = unveraendert(t);
  }
  if (status != 0) {
    eingabe_schliessen(t);
  }
  return status;
}

void eingabe_schliessen(auftrag& t) {
  if (t.eingabe != nullptr && t.ein != -1) {
    (void)plattform::schliessen(t.ein);
  }
  t.ein = -1;
}

// Opens the output of a prepared job: a file that is no regular one as it
// is, else a temporary file beside the target with the target's owner,
// extended attributes and permission bits, or for a new target those of a
// regular input. 0, or the exit status.
rueckgabewert ausgabe_oeffnen(auftrag& t) {
  ausgabe& aus = t.aus;
  if (t.ziel == nullptr) {
    return 0;
  }
  if (t.ziel_info.da && !t.ziel_info.regulaer) {
    if (const rueckgabewert s =
            gesehen_oeffnen(t.ziel, t.ziel_info, true, t.aus_name, aus.g)) {
      return s;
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
  if (t.rechte != 0) {
    // A file of its own, whatever stood there before.
    rechte = t.rechte;
  } else if (t.ziel_info.da) {
    rechte = t.ziel_info.rechte;
    // What is lost is told once the file is in place. The attributes come
    // before the rights: a read-only file takes none.
    t.besitzer_nr = plattform::besitzer_setzen(aus.g, t.ziel_info);
    plattform::attribute_kopieren(t.ziel, aus.g, attribut_verloren,
                                  &t.verloren);
  } else if (t.ein_info.regulaer) {
    rechte = plattform::neue_rechte(t.ein_info.rechte & 0777U);
  }
  if (const fehlernr nr = plattform::rechte_setzen(aus.g, rechte)) {
    return gescheitert(t.aus_name, "Setzen der Rechte", nr);
  }
  return 0;
}

// Brings the temporary file onto the disk and puts it in the target's
// place. 0, or the exit status (the temporary file is gone then).
rueckgabewert ausgabe_abschliessen(auftrag& t) {
  ausgabe& aus = t.aus;
  if (!aus.zwischen) {
    eingabe_schliessen(t);
  }
  if (!aus.eigen) {
    return 0;
  }
  if (!aus.zwischen) {
    aus.eigen = false;
    const fehlernr nr = plattform::schliessen(aus.g);
    return nr == 0 ? 0 : gescheitert(t.aus_name, "Schliessen", nr);
  }
  std::string_view was = "Sichern";
  fehlernr nr = plattform::sichern(aus.g);
  if (nr == 0) {
    was = "Schliessen";
    nr = plattform::zwischendatei_schliessen(aus.g);
  }
  const int veraendert = nr == 0 ? unveraendert(t) : 0;
  // Closed before the rename: Windows replaces no file that is still open.
  eingabe_schliessen(t);
  if (nr == 0 && veraendert == 0) {
    was = "Ersetzen";
    const plattform::dateiinfo& vorher = t.gesperrt ? t.ein_info : t.ziel_info;
    nr = plattform::zwischendatei_umbenennen(t.ziel, vorher);
    if (nr == EEXIST) {
      // Changed in the moment before the move: left as the other left it.
      const std::string_view anders_jetzt =
          anders(vorher, plattform::info_pfad(t.ziel));
      plattform::zwischendatei_entfernen(aus.g);
      aus.eigen = false;
      aus.zwischen = false;
      return geaendert(t.aus_name, anders_jetzt.empty()
                                       ? "eine andere Datei unter dem Namen"
                                       : anders_jetzt);
    }
  }
  aus.eigen = false;
  aus.zwischen = false;
  if (nr != 0 || veraendert != 0) {
    plattform::zwischendatei_entfernen(aus.g);
    return veraendert != 0 ? veraendert : gescheitert(t.aus_name, was, nr);
  }
  if (t.besitzer_nr != 0) {
    melde({t.aus_name, ": Besitzer und Gruppe bleiben nicht erhalten: ",
           grund(t.besitzer_nr), "; die Datei gehoert nun dem Aufrufer"});
  }
  if (t.verloren.laenge > 0) {
    melde({t.aus_name, ": erweiterte Attribute bleiben nicht erhalten: ",
           t.verloren.text()});
  }
  // The file is in place already: the message says so, as a failure
  // otherwise means that the target is as it was.
  nr = plattform::eintrag_sichern(t.ziel);
  if (nr == 0) {
    return 0;
  }
  melde({t.aus_name, ": Sichern des Verzeichnisses gescheitert: ", grund(nr),
         "; die Datei steht schon an ihrem Platz"});
  return 1;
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
