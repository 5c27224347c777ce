// SPDX-License-Identifier: MIT
// pwdtest: writes the test file pwdtest.txt, the cipher texts of a sample
// text under every prefix of a password source, and then shows a short
// demonstration of the cipher on the console.
//
// The console transcript and pwdtest.txt end every line with CR LF, on every
// platform. Diagnostics, the help and the version end their lines as the
// platform does: LF, on Windows CR LF. All streams are binary, so the bytes
// never depend on the platform's text mode.
#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "befehlszeile.hpp"
#include "meldung.hpp"
#include "plattform.hpp"
#include "pwd.hpp"

#if !defined(PWD_VERSION)
#define PWD_VERSION "0"
#endif

namespace {

using befehlszeile::befehl;
using meldung::gezeigt;
using meldung::grund;
using meldung::zahl;

// A setting's value is at most as long as a password.
constexpr std::size_t wert_max = PWD_PASSWORT_MAX;
constexpr std::size_t puffer_groesse = wert_max + 1;
using puffer = std::array<char, puffer_groesse>;

constexpr const char* dateiname = "pwdtest.txt";

// The text of every line of pwdtest.txt: 255 bytes of Latin-1 prose ending
// in a blank.
constexpr char beispieltext[] =
    "Hinter dem alten Haus am Rande der kleinen Stadt liegt ein Garten, in "
    "dem jedes Fr\xfchjahr die Tulpen bl\xfchen. Wer die schmale Stra\xdf"
    "e hinaufgeht, sieht sie schon von weitem leuchten, rot und gelb und "
    "wei\xdf, und bleibt gern einen Augenblick lang still stehen. ";

// The built-in password source: 255 bytes of Latin-1 prose.
constexpr char quelle_vorgabe[] =
    "Gr\xfc\xdf"
    "e aus dem s\xfc"
    "dlichen Tal: Die B\xe4"
    "che f\xfchren nach dem langen Winter wieder viel Wasser, die W\xe4lder "
    "werden gr\xfcn, und auf den H\xf6"
    "fen beginnt die Arbeit. Abends sitzen die Leute vor der T\xfcr und "
    "sprechen \xfc"
    "ber das Wetter, die Ernte und die hohen Preise im Ort.";

static_assert(sizeof(beispieltext) == puffer_groesse);
static_assert(sizeof(quelle_vorgabe) == puffer_groesse);

constexpr const char* passwort_vorgabe = "tulpen";
constexpr const char* demotext = "Hallo Welt!";

// The driver's options, one row each: how the help and the completion show
// it (befehlszeile.hpp; the build writes the shells' completion from these
// rows) and the environment variable that stands in for it.
struct option : befehlszeile::beschreibung {
  const char* variable;
};

// clang-format off
constexpr std::array<option, 2> optionen{{
    {{'\0', "--passwort", "TEXT", "das Vorfuehrpasswort",
      "Vorfuehrpasswort (Vorgabe: tulpen)"},
     "PWDTEST_PASSWORT"},
    {{'\0', "--quelle", "TEXT", "die Passwortquelle",
      "Passwortquelle (Vorgabe: ein eingebauter Text)"},
     "PWDTEST_QUELLE"},
}};

// The help, with the options from the table; one literal for each line
// that the text around them shows.
struct hilfe_teile {
  // Read by hilfe_bauen, as are the members below.
  // cppcheck-suppress unusedStructMember
  static constexpr std::string_view kopf =
    "Aufruf: pwdtest [OPTION]...\n"
    "Schreibt die Testdatei pwdtest.txt in das aktuelle Verzeichnis: je Zeile\n"
    "den Beispieltext, verschluesselt mit dem 1, 2, 3, ... Bytes langen Anfang\n"
    "der Passwortquelle. Danach ver- und entschluesselt es \"Hallo Welt!\" mit\n"
    "dem Vorfuehrpasswort und zeigt das Ergebnis.\n"
    "\n";
  static constexpr const auto& zeilen = optionen;
  // cppcheck-suppress unusedStructMember
  static constexpr std::string_view fuss =
    "\n"
    "Ohne Option gelten die Umgebungsvariablen PWDTEST_PASSWORT und\n"
    "PWDTEST_QUELLE, ohne diese die Vorgaben. Jeder Wert ist hoechstens 255 Bytes\n"
    "lang und darf leer sein. Das Argument nach --passwort oder --quelle ist\n"
    "immer deren Wert, auch wenn es mit - beginnt. Wird eine Option mehrfach\n"
    "angegeben, gilt die letzte. Nach -- ist kein Argument mehr erlaubt. Eine\n"
    "Option darf abgekuerzt werden, solange sie eindeutig bleibt (--pass=TEXT).\n"
    "\n"
    "Rueckgabewert: 0 bei Erfolg, 1 wenn pwdtest.txt, die Ausgabe oder die\n"
    "Verschluesselung scheitert (auch an einer Grenze der Dateigroesse wie\n"
    "ulimit -f: das Signal SIGXFSZ beendet pwdtest nicht), 2 bei falschem\n"
    "Aufruf.\n"
    "\n"
    "Die Verschluesselung verbirgt Text nur vor einem fluechtigen Blick und\n"
    "schuetzt nichts gegen jemanden, der es darauf anlegt.\n";
};
// clang-format on

constexpr auto hilfetext = befehlszeile::hilfe_bauen<hilfe_teile>();
static_assert(befehlszeile::breiteste_zeile(hilfetext.text()) < 80,
              "every line of the help fits a terminal of 80 columns");

// The line end of the transcript and of pwdtest.txt, on every platform.
constexpr std::string_view crlf = "\r\n";

// A stream and the errno of the first write to it that failed (0 while
// none did); later writes are then skipped.
struct kanal {
  std::FILE* datei;
  int fehler;
};

// A stream that writes line by line passes on each line as it ends, and
// fwrite reports the whole count even when that write fails: only the
// stream's error flag tells. Every call therefore asks it too.
void roh(kanal& k, std::string_view s) {
  if (k.fehler != 0 || s.empty()) {
    return;
  }
  errno = 0;
  if (std::fwrite(s.data(), 1, s.size(), k.datei) != s.size() ||
      std::ferror(k.datei) != 0) {
    k.fehler = errno != 0 ? errno : EIO;
  }
}

// Hands s to `teil` in pieces, every LF as `ende`: the text up to an LF,
// then `ende` in its place, and so on to the end.
template <typename ziel>
void zeilenweise(std::string_view s, std::string_view ende, ziel teil) {
  for (;;) {
    const std::size_t lf = s.find('\n');
    teil(s.substr(0, lf));
    if (lf == std::string_view::npos) {
      return;
    }
    teil(ende);
    s.remove_prefix(lf + 1);
  }
}

// Writes s with every LF as `ende`: CR LF for the transcript, the platform's
// line end for diagnostics, help and version.
void schreibe(kanal& k, std::string_view s, std::string_view ende = crlf) {
  zeilenweise(s, ende, [&k](std::string_view teil) { roh(k, teil); });
}

// Flushes the stream; true when every write reached it.
bool abschliessen(kanal& k) {
  if (k.fehler == 0) {
    errno = 0;
    if (std::fflush(k.datei) != 0 || std::ferror(k.datei) != 0) {
      k.fehler = errno != 0 ? errno : EIO;
    }
  }
  return k.fehler == 0;
}

// The two streams of the program.
struct kanaele {
  kanal& konsole;
  kanal& fehler;
};

// Writes one diagnostic line to standard error, after what standard output
// holds so far, so that both appear in order on a console; with `mit_namen`
// the program's name comes first. A failure of that flush counts like any
// other lost output.
void zeile_melden(void* ziel, bool mit_namen,
                  std::initializer_list<std::string_view> teile) {
  const kanaele& k = *static_cast<const kanaele*>(ziel);
  abschliessen(k.konsole);
  if (mit_namen) {
    schreibe(k.fehler, "pwdtest: ");
  }
  for (const std::string_view teil : teile) {
    schreibe(k.fehler, teil);
  }
  schreibe(k.fehler, "\n", plattform::zeilenende);
  abschliessen(k.fehler);
}

void melde(kanal& konsole, kanal& fehler,
           std::initializer_list<std::string_view> teile) {
  kanaele k{konsole, fehler};
  zeile_melden(&k, true, teile);
}

// One setting of the driver: its option and the value that applies, which
// starts as the built-in default.
struct einstellung {
  const option& o;
  const char* wert;
  bool gesetzt;  // given on the command line
};

// The driver's settings: the demo password and the password source.
using einstellungen = std::array<einstellung*, 2>;

// What reading the command line needs: the settings and the streams.
struct lesestand {
  const einstellungen& alle;
  kanaele k;
};

befehl falscher_aufruf(kanaele& k,
                       std::initializer_list<std::string_view> teile) {
  return befehlszeile::falsch({"pwdtest", zeile_melden, &k}, teile);
}

// Takes argument i as the option of one of the settings, with its value.
// No other argument is allowed.
befehl argument_nehmen(void* ziel, int /*argc*/, char** argv, int& i,
                       const befehlszeile::argument& a) {
  lesestand& l = *static_cast<lesestand*>(ziel);
  const std::string_view arg = argv[i];
  if (a.a == befehlszeile::art::kurz) {
    return falscher_aufruf(l.k,
                           {"unbekannte Option '", gezeigt(arg).text(), "'"});
  }
  if (a.a != befehlszeile::art::lang) {
    return falscher_aufruf(
        l.k, {"unerwartetes Argument '", gezeigt(arg).text(), "'"});
  }
  einstellung* e = l.alle[a.lang];
  if (a.wert == nullptr) {
    return falscher_aufruf(l.k, {"Option ", e->o.lang, " braucht einen Wert"});
  }
  e->wert = a.wert;
  e->gesetzt = true;
  return befehl::lauf;
}

// Every setting without an option takes its environment value, if any; no
// value may be longer than a text buffer holds.
befehl werte_pruefen(const einstellungen& alle, kanaele& k) {
  for (einstellung* e : alle) {
    std::string_view herkunft = e->o.lang;
    if (!e->gesetzt) {
      herkunft = e->o.variable;
      if (const char* wert = plattform::umgebung(e->o.variable)) {
        e->wert = wert;
      }
    }
    const std::size_t n = std::strlen(e->wert);
    if (n > wert_max) {
      return falscher_aufruf(k, {"Wert von ", herkunft, " ist ", zahl(n).text(),
                                 " Bytes lang, erlaubt sind hoechstens 255"});
    }
  }
  return befehl::lauf;
}

// Reads the command line into the settings, in order: the first help,
// version or bad argument decides.
befehl argumente_lesen(int argc, char** argv, const einstellungen& alle,
                       kanal& konsole, kanal& fehler) {
  lesestand l{alle, {konsole, fehler}};
  std::array<befehlszeile::lang, std::tuple_size_v<einstellungen>> lange{};
  for (std::size_t k = 0; k < alle.size(); ++k) {
    lange[k] = {alle[k]->o.lang, true};
  }
  const befehlszeile::stimme s{"pwdtest", zeile_melden, &l.k};
  const befehl b =
      befehlszeile::durchgehen(argc, argv, lange, s, argument_nehmen, &l);
  return b == befehl::lauf ? werte_pruefen(alle, l.k) : b;
}

// The open test file, closed on every way out.
struct datei {
  datei(const datei&) = delete;
  datei& operator=(const datei&) = delete;
  explicit datei(std::FILE* offen) : f(offen) {}
  ~datei() {
    if (f != nullptr) {
      (void)std::fclose(f);
    }
  }
  // Closes the file; the errno of the failure, or 0.
  int schliessen() {
    errno = 0;
    const int r = std::fclose(f);
    f = nullptr;
    return r == 0 ? 0 : (errno != 0 ? errno : EIO);
  }
  std::FILE* f;
};

// Writes pwdtest.txt: for each prefix of the password source, shortest
// first, the cipher text of the sample text on a line of its own, through
// the stream's buffer. Afterwards the password buffer holds the longest
// prefix used and the output buffer the last cipher text. False when the
// file could not be written whole.
bool testdatei(const puffer& text, const puffer& quelle, puffer& passwort,
               puffer& aus, kanal& konsole, kanal& fehler) {
  schreibe(konsole, "\nSchreibe pwdtest.txt... Bitte warten...\n");
  errno = 0;
  datei d(plattform::datei_anlegen(dateiname));
  if (d.f == nullptr) {
    const int nr = errno;
    melde(konsole, fehler,
          {dateiname, " kann nicht angelegt werden: ", grund(nr)});
    return false;
  }
  kanal k{d.f, 0};
  bool ganz = true;
  const std::size_t zeilen = std::strlen(quelle.data());
  for (std::size_t i = 1; i <= zeilen && k.fehler == 0; ++i) {
    // Exactly i bytes and no terminator: the buffer was all zero, and each
    // pass copies one byte more than the one before.
    std::memcpy(passwort.data(), quelle.data(), i);
    const std::int32_t n = pwd(passwort.data(), text.data(), aus.data());
    if (n < 0) {
      melde(konsole, fehler,
            {dateiname, " ist unvollstaendig: kein Speicher fuer das Passwort ",
             "mit ", zahl(i).text(), " Bytes"});
      ganz = false;
      break;
    }
    schreibe(k, {aus.data(), static_cast<std::size_t>(n)});
    roh(k, crlf);
  }
  abschliessen(k);
  const int zu = d.schliessen();
  if (k.fehler == 0) {
    k.fehler = zu;
  }
  if (k.fehler != 0) {
    melde(konsole, fehler,
          {dateiname, " konnte nicht geschrieben werden: ", grund(k.fehler)});
    return false;
  }
  return ganz;
}

// Encrypts the demo text under the demo password, shows the cipher text and
// its byte codes, decrypts it in place and shows what comes back. False when
// a call of the cipher failed; nothing stale is shown then.
bool vorfuehrung(const char* demo_passwort, puffer& passwort, puffer& aus,
                 kanal& konsole, kanal& fehler) {
  schreibe(konsole, "Fertig!\n\nKleiner Test:\n");
  std::memcpy(passwort.data(), demo_passwort, std::strlen(demo_passwort) + 1);
  schreibe(konsole, "Passwort = '");
  schreibe(konsole, passwort.data());
  schreibe(konsole, "'\nKlartext = 'Hallo Welt!'\nVerschluesselung...\n");
  if (pwd(passwort.data(), demotext, aus.data()) < 0) {
    melde(konsole, fehler, {"Verschluesselung gescheitert: kein Speicher"});
    return false;
  }
  schreibe(konsole, "Chiffrat = '");
  schreibe(konsole, aus.data());
  schreibe(konsole, "'\nASCII-Codes: ");
  for (std::size_t p = 0; p < std::strlen(aus.data()); ++p) {
    schreibe(konsole, zahl(static_cast<unsigned char>(aus[p])).text());
    schreibe(konsole, " ");
  }
  schreibe(konsole, "\nEntschluesselung...\n");
  if (pwd(passwort.data(), aus.data(), aus.data()) < 0) {
    melde(konsole, fehler, {"Entschluesselung gescheitert: kein Speicher"});
    return false;
  }
  schreibe(konsole, "Klartext = '");
  schreibe(konsole, aus.data());
  schreibe(konsole, "'\n");
  return true;
}

int lauf(int argc, char** argv, kanal& konsole, kanal& fehler) {
  einstellung passwort{optionen[0], passwort_vorgabe, false};
  einstellung quelle{optionen[1], quelle_vorgabe, false};
  const einstellungen alle{&passwort, &quelle};
  switch (argumente_lesen(argc, argv, alle, konsole, fehler)) {
    case befehl::falsch:
      return 2;
    case befehl::hilfe:
      befehlszeile::zeigen(hilfetext.text(),
                           [&konsole](std::string_view t) { roh(konsole, t); });
      return 0;
    case befehl::version:
      befehlszeile::zeigen("pwdtest " PWD_VERSION "\n",
                           [&konsole](std::string_view t) { roh(konsole, t); });
      return 0;
    case befehl::lauf:
      break;
  }
  puffer text{};
  puffer quell_puffer{};
  puffer passwort_puffer{};
  puffer aus{};
  std::memcpy(text.data(), beispieltext, sizeof(beispieltext));
  std::memcpy(quell_puffer.data(), quelle.wert, std::strlen(quelle.wert) + 1);
  const bool geschrieben =
      testdatei(text, quell_puffer, passwort_puffer, aus, konsole, fehler);
  const bool gezeigt =
      vorfuehrung(passwort.wert, passwort_puffer, aus, konsole, fehler);
  return geschrieben && gezeigt ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past a file-size limit fails and is reported like any other.
  plattform::dateigrenze_als_fehler();
  // A closed standard stream is not written to. Lost output is reported at
  // the end like any other; lost diagnostics leave the exit status alone.
  const auto offen = plattform::standardkanaele();
  kanal konsole{stdout, offen[1] ? 0 : EBADF};
  kanal fehler{stderr, offen[2] ? 0 : EBADF};
  int status = 1;
  // Always true where streams have no text mode.
  // cppcheck-suppress knownConditionTrueFalse
  if (!plattform::binaer({1, 2})) {
    melde(konsole, fehler, {"Konsole kann nicht binaer geschrieben werden"});
  } else {
    status = lauf(argc, argv, konsole, fehler);
  }
  if (!abschliessen(konsole)) {
    melde(konsole, fehler,
          {"Standardausgabe konnte nicht geschrieben werden: ",
           grund(konsole.fehler)});
    status = 1;
  }
  return status;
}
