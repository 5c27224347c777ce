// SPDX-License-Identifier: MIT
// One identity per file for the whole run of pwdkrypt: every file it names
// is looked at once, before anything is opened or asked; the same file in
// two roles is a bad call, and whatever the run opens later is held to
// that first look.
#include <cerrno>
#include <cstddef>
#include <string_view>

#include "krypt.hpp"
#include "meldung.hpp"

namespace krypt {

quellenname::quellenname(const aufruf& a) {
  if (a.passwort_quelle == quelle::datei) {
    z.dazu("--passwort-datei ");
    z.dazu(zitiert(a.passwort_datei).text());
  } else {
    z.dazu("--passwort-fd ");
    z.dazu(
        meldung::zahl(static_cast<unsigned long long>(a.passwort_fd)).text());
  }
}

namespace {

// The files of -i: each once, and none the password's source.
befehl ersetzte_pruefen(const aufruf& a) {
  for (std::size_t i = 0; i < a.dateien.size(); ++i) {
    for (std::size_t k = 0; k < i; ++k) {
      if (plattform::dieselbe(a.blicke[k], a.blicke[i])) {
        falscher_aufruf({zitiert(a.dateien[i]).text(),
                         " ist dieselbe Datei wie ",
                         zitiert(a.dateien[k]).text()});
        return befehl::falsch;
      }
    }
    if (plattform::dieselbe(a.passwort_blick, a.blicke[i])) {
      falscher_aufruf({quellenname(a).text(), " ist dieselbe Datei wie ",
                       zitiert(a.dateien[i]).text()});
      return befehl::falsch;
    }
  }
  return befehl::lauf;
}

}  // namespace

void blicke_nehmen(aufruf& a) {
  for (const char* name : a.dateien) {
    a.blicke.dazu(name != nullptr ? plattform::info_pfad(name)
                                  : plattform::dateiinfo{});
  }
  a.eingabe_blick = a.dateien.empty() || a.dateien[0] == nullptr
                        ? plattform::info_von(0)
                        : a.blicke[0];
  if (a.passwort_quelle == quelle::datei) {
    a.passwort_blick = plattform::info_pfad(a.passwort_datei);
  } else if (a.passwort_quelle == quelle::deskriptor &&
             kanal_da(a.passwort_fd)) {
    a.passwort_blick = plattform::info_von(a.passwort_fd);
  }
  if (!ist_standardausgabe(a.ausgabe) &&
      plattform::deskriptor_von(a.ausgabe) == -1) {
    a.ausgabe_blick = plattform::info_pfad(a.ausgabe);
  }
}

befehl rollen_pruefen(const aufruf& a) {
  if (a.ersetzen) {
    return ersetzte_pruefen(a);
  }
  const griff k =
      ist_standardausgabe(a.ausgabe) ? 1 : plattform::deskriptor_von(a.ausgabe);
  plattform::dateiinfo aus = a.ausgabe_blick;
  if (k != -1) {
    if (!kanal_da(k)) {
      // Refused as the job is prepared, as a failed write.
      return befehl::lauf;
    }
    if (!plattform::zum_schreiben(k)) {
      falscher_aufruf(
          {kanalname(k).text(), " ist nicht zum Schreiben geoeffnet"});
      return befehl::falsch;
    }
    aus = plattform::info_von(k);
  }
  // Only a regular file: a terminal may well be both.
  if (a.passwort_blick.regulaer && plattform::dieselbe(a.passwort_blick, aus)) {
    if (k != -1) {
      falscher_aufruf({quellenname(a).text(), " ist dieselbe Datei wie die ",
                       kanalname(k).text()});
    } else {
      falscher_aufruf({quellenname(a).text(),
                       " ist dieselbe Datei wie die Ausgabe ",
                       zitiert(a.ausgabe).text()});
    }
    return befehl::falsch;
  }
  return befehl::lauf;
}

std::string_view anders(const plattform::dateiinfo& vorher,
                        const plattform::dateiinfo& jetzt) {
  if (!jetzt.da) {
    return vorher.da ? "nicht mehr da" : "";
  }
  if (!vorher.da) {
    return "neu angelegt";
  }
  if (jetzt.verweis && !vorher.verweis) {
    return "ein symbolischer Verweis unter dem Namen";
  }
  const bool beide = vorher.knoten_bekannt && jetzt.knoten_bekannt;
  if ((beide && !plattform::dieselbe(vorher, jetzt)) ||
      vorher.regulaer != jetzt.regulaer ||
      vorher.verzeichnis != jetzt.verzeichnis || vorher.rohr != jetzt.rohr) {
    if (jetzt.verzeichnis) {
      return "ein Verzeichnis unter dem Namen";
    }
    if (jetzt.rohr) {
      return "eine benannte Leitung unter dem Namen";
    }
    return jetzt.regulaer ? "eine andere Datei unter dem Namen"
                          : "ein Geraet unter dem Namen";
  }
  if (!vorher.regulaer || !beide) {
    return "";
  }
  if (jetzt.groesse != vorher.groesse) {
    return "Groesse";
  }
  if (jetzt.zeit != vorher.zeit) {
    return "Aenderungszeit";
  }
  if (jetzt.aenderung != vorher.aenderung) {
    return "Statusaenderung";
  }
  return "";
}

rueckgabewert geaendert(std::string_view name, std::string_view was) {
  melde({name, ": die Datei hat sich waehrend des Laufs geaendert (", was,
         "); sie bleibt, wie sie jetzt ist"});
  return 1;
}

rueckgabewert gesehen_oeffnen(const char* name,
                              const plattform::dateiinfo& blick, bool schreiben,
                              std::string_view zeige, griff& g) {
  g = plattform::oeffnen_gesehen(name, blick, schreiben);
  if (g == -1) {
    const fehlernr nr = errno;
    const std::string_view was = anders(blick, plattform::info_pfad(name));
    return was.empty() ? gescheitert(zeige, "Oeffnen", nr)
                       : geaendert(zeige, was);
  }
  const plattform::dateiinfo jetzt = plattform::info_von(g);
  const std::string_view was = anders(blick, jetzt);
  if (was.empty() && !jetzt.verzeichnis) {
    return 0;
  }
  (void)plattform::schliessen(g);
  g = -1;
  return was.empty() ? gescheitert(zeige, "Oeffnen", EISDIR)
                     : geaendert(zeige, was);
}

}  // namespace krypt
