// SPDX-License-Identifier: MIT
// pwdkrypt: applies the cipher to a file or a stream. The change of every
// byte is its own inverse, so the same call encrypts and decrypts. The data
// passes through a ring of blocks of fixed size, the stream position carried
// from block to block; an output file is written beside its target and put
// in its place only when every byte has arrived.
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "meldung.hpp"
#include "plattform.hpp"
#include "pwd_c.h"

#if !defined(PWD_VERSION)
#define PWD_VERSION "0"
#endif

namespace {

using meldung::gezeigt;
using meldung::grund;
using meldung::zahl;
using name_gezeigt = meldung::gezeigt_bis<1024>;
using plattform::griff;

// 128 KiB: a block that stays in the L2 cache between read, cipher and
// write; blocks of 1 MiB took 6 % longer (bench/krypt_messen.sh). Eight of
// them in the ring between reader and writer keep the writer busy while the
// reader waits to be woken.
constexpr std::size_t block_groesse = std::size_t{128} << 10U;
constexpr std::size_t ring_bloecke = 8;
static_assert((ring_bloecke & (ring_bloecke - 1)) == 0,
              "the block counters wrap around at a multiple of the ring");
constexpr std::uint64_t fortschritt_ab = std::uint64_t{64} << 20U;
constexpr std::size_t passwort_max = 255;
constexpr const char* passwort_variable = "PWDKRYPT_PASSWORT";

constexpr std::string_view hilfetext =
    "Aufruf: pwdkrypt [OPTION]... [DATEI]\n"
    "  oder: pwdkrypt [OPTION]... -i DATEI...\n"
    "Verschluesselt DATEI mit einem Passwort oder entschluesselt sie: "
    "derselbe\n"
    "Aufruf mit demselben Passwort gibt aus dem Ergebnis wieder das Original.\n"
    "Ohne DATEI oder mit - liest pwdkrypt die Standardeingabe. Das Ergebnis "
    "geht\n"
    "auf die Standardausgabe, mit -o in eine Datei, mit -i an die Stelle "
    "jeder\n"
    "DATEI. Jedes Byte bleibt ein Byte: nichts wird angefuegt, ausgelassen "
    "oder\n"
    "umgewandelt.\n"
    "\n"
    "  -o DATEI, --ausgabe=DATEI, --ausgabe DATEI\n"
    "                     das Ergebnis in DATEI schreiben (- ist die\n"
    "                     Standardausgabe)\n"
    "  -i, --ersetzen     jede DATEI durch ihr Ergebnis ersetzen; Rechte, "
    "Besitzer\n"
    "                     und Gruppe bleiben, soweit erlaubt\n"
    "  -f, --erzwingen    mit -i auch eine Datei mit mehreren Namen (harten\n"
    "                     Verweisen) ersetzen; die anderen Namen behalten "
    "den\n"
    "                     alten Inhalt\n"
    "  --passwort-datei=DATEI, --passwort-datei DATEI\n"
    "                     das Passwort aus der ersten Zeile von DATEI lesen\n"
    "  --passwort-fd=N, --passwort-fd N\n"
    "                     das Passwort aus der ersten Zeile des offenen\n"
    "                     Deskriptors N lesen\n"
    "  -z, --zeilen       jede Zeile fuer sich umwandeln, wie die "
    "C-Zeichenketten-\n"
    "                     Form eine Zeichenkette umwandelt; die Zeilenenden "
    "(LF\n"
    "                     oder CR LF) bleiben\n"
    "  -q, --ruhig        keine Fortschrittszeile zeigen\n"
    "  -h, --hilfe, --help\n"
    "                     diese Hilfe zeigen und beenden\n"
    "  --version          die Version zeigen und beenden\n"
    "\n"
    "Das Passwort kommt aus --passwort-datei oder --passwort-fd (die erste "
    "Zeile\n"
    "ohne ihr Zeilenende), sonst aus der Umgebungsvariablen "
    "PWDKRYPT_PASSWORT,\n"
    "sonst fragt pwdkrypt am Terminal danach, ohne Echo, mit -i zweimal. Es "
    "ist 1\n"
    "bis 255 Bytes lang und enthaelt kein Nullbyte. Keine Option nimmt das\n"
    "Passwort selbst: eine Befehlszeile koennen andere Benutzer des Rechners\n"
    "sehen.\n"
    "\n"
    "Eine Ausgabedatei (-o, -i) entsteht als Zwischendatei in ihrem "
    "Verzeichnis und\n"
    "ersetzt das Ziel erst, wenn alles gelesen, geschrieben und gesichert "
    "ist. Bei\n"
    "einem Fehler oder Abbruch (SIGINT, SIGTERM, SIGHUP, SIGQUIT) "
    "verschwindet die\n"
    "Zwischendatei, und das Ziel bleibt, wie es war. Kurze Optionen lassen "
    "sich\n"
    "zusammenfassen (-qi, -oDATEI).\n"
    "\n"
    "Mit -z haelt jede Zeile Daten, die Zeichenkette fuer Zeichenkette "
    "umgewandelt\n"
    "wurden, wie die Zeilen von pwdtest.txt. Eine Zeile, deren Ergebnis "
    "sich nicht\n"
    "wieder Zeile fuer Zeile lesen liesse (ein Nullbyte oder LF darin, ein CR "
    "am\n"
    "Ende, ein Nullbyte in der Zeile selbst, mehr als 2147483647 Bytes), "
    "beendet den\n"
    "Lauf vor dieser Zeile mit ihrer Nummer und dem Rueckgabewert 1.\n"
    "\n"
    "Ist die Standardfehlerausgabe ein Terminal und die Eingabe eine Datei "
    "ab\n"
    "64 MiB, zeigt eine Zeile den Fortschritt. Nach -- ist jedes Argument "
    "eine\n"
    "DATEI. Wird eine Option mehrfach angegeben, gilt die letzte.\n"
    "\n"
    "Rueckgabewert: 0 bei Erfolg, 1 wenn Oeffnen, Lesen, Schreiben, Sichern "
    "oder\n"
    "Ersetzen scheitert, mit -i bei mindestens einer DATEI; 2 bei falschem "
    "Aufruf\n"
    "(dann wird nichts gelesen und nichts geschrieben).\n"
    "\n"
    "Die Verschluesselung verbirgt Daten nur vor einem fluechtigen Blick und\n"
    "schuetzt nichts gegen jemanden, der es darauf anlegt.\n";

// One line for standard error, built whole and written at once.
struct zeile {
  void dazu(std::string_view s) {
    const std::size_t n =
        s.size() < platz.size() - laenge ? s.size() : platz.size() - laenge;
    std::memcpy(platz.data() + laenge, s.data(), n);
    laenge += n;
  }
  std::array<char, 8192> platz{};
  std::size_t laenge = 0;
};

// The progress line: drawn only on a terminal, at most ten times a second,
// and cleared before any other line and at the end.
struct fortschritt {
  using uhr = std::chrono::steady_clock;

  constexpr fortschritt() noexcept = default;

  void starten(std::uint64_t bytes) {
    an = true;
    gesamt = bytes;
    beginn = uhr::now();
    zeichnen(0);
    zuletzt = beginn;
  }

  void weiter(std::uint64_t pos) {
    if (an && uhr::now() - zuletzt >= std::chrono::milliseconds(100)) {
      zeichnen(pos);
      zuletzt = uhr::now();
    }
  }

  void zeichnen(std::uint64_t pos) {
    zeile z;
    z.dazu("\rpwdkrypt: ");
    z.dazu(zahl(gesamt == 0 ? 100 : pos * 100 / gesamt).text());
    z.dazu(" %");
    const double sekunden =
        std::chrono::duration<double>(uhr::now() - beginn).count();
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

  void loeschen() {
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

  bool an = false;
  std::uint64_t gesamt = 0;
  uhr::time_point beginn{};
  uhr::time_point zuletzt{};
  std::size_t gezeichnet = 0;
};

fortschritt anzeige;

// Writes one diagnostic line to standard error, ended as the system ends
// its lines.
void melde(std::initializer_list<std::string_view> teile) {
  anzeige.loeschen();
  zeile z;
  z.dazu("pwdkrypt: ");
  for (const std::string_view teil : teile) {
    z.dazu(teil);
  }
  z.dazu(plattform::zeilenende);
  (void)plattform::schreiben(2, z.platz.data(), z.laenge);
}

// A file name as a message shows it: between quotes, so that an empty or
// odd name stays visible, and without control bytes.
struct zitiert {
  explicit zitiert(std::string_view name) {
    const name_gezeigt n(name);
    z.dazu("'");
    z.dazu(n.text());
    z.dazu("'");
  }
  [[nodiscard]] std::string_view text() const {
    return {z.platz.data(), z.laenge};
  }
  zeile z;
};

// A failed operation on a file: its name, what failed and why; exit 1.
int gescheitert(std::string_view name, std::string_view was, int nr) {
  melde({name, ": ", was, " gescheitert: ", grund(nr)});
  return 1;
}

// A bad call: the diagnostic and where help is; exit 2.
int falscher_aufruf(std::initializer_list<std::string_view> teile) {
  melde(teile);
  zeile z;
  z.dazu("Hilfe mit: pwdkrypt --hilfe");
  z.dazu(plattform::zeilenende);
  (void)plattform::schreiben(2, z.platz.data(), z.laenge);
  return 2;
}

// Where the password comes from when an option names it.
enum class quelle { keine, datei, deskriptor };

struct aufruf {
  std::vector<const char*> dateien;  // null for standard input ("-")
  const char* ausgabe = nullptr;     // "-" for standard output
  quelle passwort_quelle = quelle::keine;
  const char* passwort_datei = nullptr;
  int passwort_fd = -1;
  bool ersetzen = false;
  bool erzwingen = false;
  bool ruhig = false;
  bool zeilen = false;
};

enum class befehl { lauf, hilfe, version, falsch };

// Which option takes the value.
enum class wertart { ausgabe, passwort_datei, passwort_fd };

// A descriptor number of decimal digits, or -1.
int deskriptor(std::string_view text) {
  int nr = 0;
  const auto [ende, fehler] =
      std::from_chars(text.data(), text.data() + text.size(), nr);
  return fehler == std::errc{} && ende == text.data() + text.size() &&
                 !text.empty() && text[0] != '-' && text[0] != '+'
             ? nr
             : -1;
}

// Takes the value of an option; `name` is the option as the user wrote it,
// `wert` null when none followed.
befehl wert_nehmen(wertart art, std::string_view name, const char* wert,
                   aufruf& a) {
  if (art == wertart::passwort_fd) {
    const int nr = wert != nullptr ? deskriptor(wert) : -1;
    if (nr < 0) {
      if (wert == nullptr || *wert == '\0') {
        falscher_aufruf({"Option ", name, " braucht eine Deskriptornummer"});
      } else {
        falscher_aufruf({"Option ", name,
                         " braucht eine Deskriptornummer, nicht '",
                         gezeigt(wert).text(), "'"});
      }
      return befehl::falsch;
    }
    a.passwort_quelle = quelle::deskriptor;
    a.passwort_fd = nr;
    return befehl::lauf;
  }
  if (wert == nullptr || *wert == '\0') {
    falscher_aufruf({"Option ", name, " braucht einen Dateinamen"});
    return befehl::falsch;
  }
  if (art == wertart::ausgabe) {
    a.ausgabe = wert;
  } else {
    a.passwort_quelle = quelle::datei;
    a.passwort_datei = wert;
  }
  return befehl::lauf;
}

// A long option, "--name", "--name=WERT" or "--name WERT"; for the
// separate form i moves on to the value.
befehl lang_lesen(int argc, char** argv, int& i, aufruf& a) {
  const std::string_view arg = argv[i];
  struct schalter {
    std::string_view name;
    bool aufruf::*ziel;
  };
  constexpr std::array<schalter, 4> schalter_liste{{
      {"--ersetzen", &aufruf::ersetzen},
      {"--erzwingen", &aufruf::erzwingen},
      {"--ruhig", &aufruf::ruhig},
      {"--zeilen", &aufruf::zeilen},
  }};
  if (arg == "--hilfe" || arg == "--help") {
    return befehl::hilfe;
  }
  if (arg == "--version") {
    return befehl::version;
  }
  const auto* const s =
      std::find_if(schalter_liste.begin(), schalter_liste.end(),
                   [arg](const schalter& t) { return arg == t.name; });
  if (s != schalter_liste.end()) {
    a.*s->ziel = true;
    return befehl::lauf;
  }
  struct wertoption {
    std::string_view name;
    wertart art;
  };
  constexpr std::array<wertoption, 3> wertoptionen{{
      {"--ausgabe", wertart::ausgabe},
      {"--passwort-datei", wertart::passwort_datei},
      {"--passwort-fd", wertart::passwort_fd},
  }};
  for (const wertoption& o : wertoptionen) {
    if (arg == o.name) {
      return wert_nehmen(o.art, o.name, i + 1 < argc ? argv[++i] : nullptr, a);
    }
    if (arg.starts_with(o.name) && arg.size() > o.name.size() &&
        arg[o.name.size()] == '=') {
      return wert_nehmen(o.art, o.name, argv[i] + o.name.size() + 1, a);
    }
  }
  falscher_aufruf({"unbekannte Option '", gezeigt(arg).text(), "'"});
  return befehl::falsch;
}

// Short options, one or several in one argument ("-qi"); -o takes the rest
// of the argument as its value ("-oDATEI"), or else the next argument.
befehl kurz_lesen(int argc, char** argv, int& i, aufruf& a) {
  const std::string_view arg = argv[i];
  for (std::size_t j = 1; j < arg.size(); ++j) {
    switch (arg[j]) {
      case 'h':
        return befehl::hilfe;
      case 'i':
        a.ersetzen = true;
        break;
      case 'f':
        a.erzwingen = true;
        break;
      case 'q':
        a.ruhig = true;
        break;
      case 'z':
        a.zeilen = true;
        break;
      case 'o':
        if (j + 1 < arg.size()) {
          return wert_nehmen(wertart::ausgabe, "-o", argv[i] + j + 1, a);
        }
        return wert_nehmen(wertart::ausgabe, "-o",
                           i + 1 < argc ? argv[++i] : nullptr, a);
      default:
        if (j == 1) {
          falscher_aufruf({"unbekannte Option '", gezeigt(arg).text(), "'"});
        } else {
          const char option[] = {'-', arg[j], '\0'};
          falscher_aufruf({"unbekannte Option '", gezeigt(option).text(),
                           "' in '", gezeigt(arg).text(), "'"});
        }
        return befehl::falsch;
    }
  }
  return befehl::lauf;
}

// Reads the command line, in order: the first help, version or bad
// argument decides.
befehl argumente_lesen(int argc, char** argv, aufruf& a) {
  bool optionen_zu_ende = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    befehl b = befehl::lauf;
    if (optionen_zu_ende || arg.size() < 2 || arg[0] != '-') {
      a.dateien.push_back(arg == "-" && !optionen_zu_ende ? nullptr : argv[i]);
    } else if (arg == "--") {
      optionen_zu_ende = true;
    } else if (arg.starts_with("--")) {
      b = lang_lesen(argc, argv, i, a);
    } else {
      b = kurz_lesen(argc, argv, i, a);
    }
    if (b != befehl::lauf) {
      return b;
    }
  }
  return befehl::lauf;
}

// The standard streams as the program found them at its start.
std::array<bool, 3> kanal_offen{true, true, true};

constexpr std::array<std::string_view, 3> kanal_namen{
    "Standardeingabe", "Standardausgabe", "Standardfehlerausgabe"};

// -i wants regular files, each once, and no -o.
befehl ersetzen_pruefen(const aufruf& a) {
  if (a.dateien.empty() || std::find(a.dateien.begin(), a.dateien.end(),
                                     nullptr) != a.dateien.end()) {
    falscher_aufruf({"-i braucht eine DATEI (nicht die Standardeingabe)"});
    return befehl::falsch;
  }
  if (a.ausgabe != nullptr) {
    falscher_aufruf({"-i und -o schliessen einander aus"});
    return befehl::falsch;
  }
  std::vector<plattform::dateiinfo> gesehen;
  for (const char* name : a.dateien) {
    if (plattform::standardkanal(name) != -1) {
      falscher_aufruf(
          {"-i ersetzt keinen Standardkanal: ", zitiert(name).text()});
      return befehl::falsch;
    }
    const plattform::dateiinfo info = plattform::info_pfad(name);
    if (info.da && !info.regulaer) {
      falscher_aufruf({zitiert(name).text(),
                       " ist keine regulaere Datei; -i ersetzt nur solche"});
      return befehl::falsch;
    }
    for (std::size_t k = 0; k < gesehen.size(); ++k) {
      if (plattform::dieselbe(gesehen[k], info)) {
        falscher_aufruf({zitiert(name).text(), " ist dieselbe Datei wie ",
                         zitiert(a.dateien[k]).text()});
        return befehl::falsch;
      }
    }
    gesehen.push_back(info);
  }
  return befehl::lauf;
}

// The options together, before anything is opened: the checks of -i, or
// one input at most, whose output must not be the input.
befehl zusammen_pruefen(const aufruf& a) {
  if (a.ersetzen) {
    return ersetzen_pruefen(a);
  }
  if (a.dateien.size() > 1) {
    falscher_aufruf(
        {"mehr als eine Datei: ",
         zitiert(a.dateien[1] != nullptr ? a.dateien[1] : "-").text()});
    return befehl::falsch;
  }
  const char* eingabe = a.dateien.empty() ? nullptr : a.dateien[0];
  if (a.passwort_quelle == quelle::deskriptor && a.passwort_fd == 0 &&
      eingabe == nullptr) {
    falscher_aufruf(
        {"--passwort-fd 0 ist die Standardeingabe, aus der "
         "schon die Daten kommen"});
    return befehl::falsch;
  }
  const plattform::dateiinfo ein = eingabe != nullptr
                                       ? plattform::info_pfad(eingabe)
                                       : plattform::info_von(0);
  const bool strom = a.ausgabe == nullptr ||
                     std::string_view(a.ausgabe) == "-" ||
                     plattform::standardkanal(a.ausgabe) != -1;
  if (!strom) {
    // Only a regular file: a device or a pipe may well be both.
    if (ein.regulaer &&
        plattform::dieselbe(ein, plattform::info_pfad(a.ausgabe))) {
      falscher_aufruf(
          {"Ausgabe ", zitiert(a.ausgabe).text(), " ist die Eingabedatei"});
      return befehl::falsch;
    }
    return befehl::lauf;
  }
  const griff k = a.ausgabe == nullptr || std::string_view(a.ausgabe) == "-"
                      ? 1
                      : plattform::standardkanal(a.ausgabe);
  if (k == 0) {
    falscher_aufruf(
        {"Ausgabe ", zitiert(a.ausgabe).text(), " ist die Standardeingabe"});
    return befehl::falsch;
  }
  // As a copy onto itself would grow without end: a regular file that is
  // both the input and the output stream is refused.
  const plattform::dateiinfo aus = plattform::info_von(k);
  if (kanal_offen[static_cast<std::size_t>(k)] && aus.regulaer &&
      plattform::dieselbe(ein, aus)) {
    if (eingabe == nullptr) {
      falscher_aufruf({kanal_namen[static_cast<std::size_t>(k)],
                       " ist dieselbe Datei wie die Standardeingabe"});
    } else {
      falscher_aufruf({kanal_namen[static_cast<std::size_t>(k)],
                       " ist die Eingabedatei ", zitiert(eingabe).text()});
    }
    return befehl::falsch;
  }
  return befehl::lauf;
}

// The password, at most one byte longer than allowed.
struct passwort {
  passwort() = default;
  passwort(const passwort&) = delete;
  passwort& operator=(const passwort&) = delete;
  ~passwort() { bytes.fill('\0'); }
  std::array<char, passwort_max + 1> bytes{};
  std::size_t laenge = 0;  // of the whole line, possibly beyond bytes
  std::string_view herkunft;
};

// Reads the first line from `g`, without LF or CR LF. 0 or errno.
int erste_zeile(griff g, passwort& p) {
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
int passwort_fragen(passwort& p, bool zweimal) {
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

// Finds the password: the file of --passwort-datei or the descriptor of
// --passwort-fd, the environment, or the terminal, in this order. 0, or the
// exit status.
int passwort_holen(const aufruf& a, passwort& p) {
  if (a.passwort_quelle == quelle::datei) {
    p.herkunft = "--passwort-datei";
    const zitiert name(a.passwort_datei);
    const griff g = plattform::oeffnen_lesen(a.passwort_datei);
    if (g == -1) {
      return gescheitert(name.text(), "Oeffnen", errno);
    }
    const int nr = erste_zeile(g, p);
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
    const bool zu = a.passwort_fd < 3 &&
                    !kanal_offen[static_cast<std::size_t>(a.passwort_fd)];
    if (const int nr = zu ? EBADF : erste_zeile(a.passwort_fd, p)) {
      return gescheitert({name.platz.data(), name.laenge}, "Lesen", nr);
    }
  } else if (const char* wert = plattform::umgebung(passwort_variable)) {
    p.herkunft = passwort_variable;
    p.laenge = std::strlen(wert);
    std::memcpy(p.bytes.data(), wert,
                p.laenge < p.bytes.size() ? p.laenge : p.bytes.size());
  } else if (const int status = passwort_fragen(p, a.ersetzen)) {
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

// Where the result goes: a standard stream, a file that is not a regular
// one (written as it is), or a temporary file beside the target.
struct ausgabe {
  griff g = 1;
  bool zwischen = false;
  bool eigen = false;  // g was opened here
};

// One input and where its result goes, checked and opened before the
// password is asked, as far as that can be done without writing.
struct auftrag {
  const char* eingabe = nullptr;  // null for standard input
  griff ein = -1;
  plattform::dateiinfo ein_info;
  const char* ziel = nullptr;  // the path to replace; null for a stream
  char ziel_platz[plattform::pfad_max] = {};
  plattform::dateiinfo ziel_info;
  std::string_view ein_name;
  std::string_view aus_name;
  zeile namen;  // holds the two names
  ausgabe aus;
};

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
int ziel_pruefen(const char* ziel, auftrag& t) {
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

// Opens the input of a job and checks its target. 0, or the exit status
// (the input is closed again then).
int vorbereiten(const aufruf& a, const char* eingabe, const char* ziel,
                auftrag& t) {
  t.eingabe = eingabe;
  const zitiert ein_zitiert(eingabe != nullptr ? eingabe : "");
  const std::string_view ein_name =
      eingabe != nullptr ? ein_zitiert.text() : kanal_namen[0];
  griff strom = -1;
  if (ziel == nullptr || std::string_view(ziel) == "-") {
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
int ausgabe_oeffnen(auftrag& t) {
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
int ausgabe_abschliessen(auftrag& t) {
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

// The blocks between reading and writing. The main thread reads and changes
// block after block into a ring of fixed size; from a regular file a second
// thread writes them out meanwhile, in their order, so that reading and the
// cipher on one core overlap the kernel's writing on another. Otherwise (a
// pipe or a terminal, whose next read may wait for ever, a file of one
// block, one processor, or no second thread to be had) the reader writes
// each block itself before it reads the next, and a failed write is
// reported at once.
struct ring {
  std::mutex m;
  std::condition_variable schreiber_wecken;
  std::condition_variable leser_wecken;
  std::array<std::size_t, ring_bloecke> laenge{};
  // Counted modulo 2 to the width of size_t, a multiple of the ring's size:
  // only their difference and their remainder by that size are used.
  std::size_t gelesen = 0;      // blocks handed to the writer
  std::size_t geschrieben = 0;  // blocks written
  bool ende = false;            // the reader hands over no more blocks
  bool schreiber_wartet = false;
  bool leser_wartet = false;
  int fehler = 0;  // errno of the write that failed; then nothing is written
  griff aus = -1;
  std::size_t platz = ring_bloecke;  // blocks in use: 1 without a writer
};

// The ring's blocks: static, so that their size costs no stack.
alignas(64) std::array<std::array<char, block_groesse>, ring_bloecke> bloecke;

// Writes the oldest block of the ring, the lock released meanwhile. False
// when the write failed (r.fehler tells why).
bool aeltesten_schreiben(ring& r, std::unique_lock<std::mutex>& sperre) {
  const std::size_t i = r.geschrieben % r.platz;
  const std::size_t n = r.laenge[i];
  sperre.unlock();
  const int nr = plattform::schreiben(r.aus, bloecke[i].data(), n);
  sperre.lock();
  if (nr != 0) {
    r.fehler = nr;
    return false;
  }
  ++r.geschrieben;
  return true;
}

// The writer thread: writes every block handed over until the reader is
// done, or until a write fails, and wakes the reader once half of the ring
// is free again.
void schreiber(void* arg) {
  ring& r = *static_cast<ring*>(arg);
  std::unique_lock sperre(r.m);
  for (;;) {
    while (r.geschrieben == r.gelesen && !r.ende) {
      r.schreiber_wartet = true;
      r.schreiber_wecken.wait(sperre);
      r.schreiber_wartet = false;
    }
    if (r.geschrieben == r.gelesen) {
      return;
    }
    const bool geschafft = aeltesten_schreiben(r, sperre);
    if (r.leser_wartet &&
        (!geschafft || r.gelesen - r.geschrieben <= ring_bloecke / 2)) {
      r.leser_wecken.notify_one();
    }
    if (!geschafft) {
      return;
    }
  }
}

// Reads, changes and writes block after block, the stream position carried
// from one to the next; `nebenbei` asks for the writer thread. 0, or the
// exit status: a failed write is reported before a failed read after it.
int umsetzen(const pwd_schluessel& schluessel, griff ein,
             std::string_view ein_name, ausgabe& aus, std::string_view aus_name,
             bool nebenbei) {
  ring r;
  r.aus = aus.g;
  plattform::faden faden;
  nebenbei = nebenbei && plattform::faden_starten(faden, schreiber, &r);
  if (!nebenbei) {
    r.platz = 1;
  }
  std::uint64_t position = 0;
  std::string_view was;  // what failed on the input side
  int nr = 0;
  std::unique_lock sperre(r.m);
  for (;;) {
    if (r.gelesen - r.geschrieben == r.platz) {
      r.leser_wartet = true;
      r.leser_wecken.wait(sperre, [&r] {
        return r.fehler != 0 || r.gelesen - r.geschrieben <= ring_bloecke / 2;
      });
      // The writer reads the flag while the reader waits.
      // cppcheck-suppress redundantAssignment
      r.leser_wartet = false;
    }
    if (r.fehler != 0) {
      break;
    }
    const std::size_t i = r.gelesen % r.platz;
    sperre.unlock();
    const long long n = plattform::lesen(ein, bloecke[i].data(), block_groesse);
    if (n < 0) {
      was = "Lesen";
      nr = errno;
    } else if (n > 0 && pwd_anwenden(&schluessel, position, bloecke[i].data(),
                                     static_cast<std::size_t>(n),
                                     bloecke[i].data()) != 0) {
      was = "Verschluesseln";
      nr = EINVAL;
    }
    sperre.lock();
    if (n <= 0 || nr != 0) {
      break;
    }
    r.laenge[i] = static_cast<std::size_t>(n);
    ++r.gelesen;
    position += static_cast<std::size_t>(n);
    if (!nebenbei && !aeltesten_schreiben(r, sperre)) {
      break;
    }
    if (r.schreiber_wartet) {
      r.schreiber_wecken.notify_one();
    }
    sperre.unlock();
    anzeige.weiter(position);
    sperre.lock();
  }
  r.ende = true;
  r.schreiber_wecken.notify_one();
  sperre.unlock();
  if (nebenbei) {
    plattform::faden_warten(faden);
  }
  if (r.fehler != 0) {
    return gescheitert(aus_name, "Schreiben", r.fehler);
  }
  return nr == 0 ? 0 : gescheitert(ein_name, was, nr);
}

// With --zeilen every line is changed as a string of its own, from the
// start of the key string, and its line end (LF or CR LF) is kept. A line
// is held whole in this buffer until its end is seen, so that a refused
// line leaves nothing of itself behind; a longer one passes through in
// pieces, memory staying the same.
alignas(64) std::array<char, 2 * block_groesse> zeilen_puffer;

// The longest line that the C-string form can give back.
constexpr std::uint64_t zeile_max = 0x7FFFFFFF;

// Checks the bytes of a line at `stelle` in the line, changes them in place
// and checks the result: why the line cannot be changed so that it reads
// back line by line, or null.
const char* stueck_aendern(const pwd_schluessel& schluessel, char* p,
                           std::size_t n, std::uint64_t stelle) {
  if (stelle + n > zeile_max) {
    return "ist laenger als 2147483647 Bytes";
  }
  if (std::memchr(p, '\0', n) != nullptr) {
    return "enthaelt ein Nullbyte";
  }
  if (pwd_anwenden(&schluessel, stelle, p, n, p) != 0) {
    return "kann nicht umgewandelt werden";
  }
  if (std::memchr(p, '\0', n) != nullptr) {
    return "ergaebe ein Nullbyte";
  }
  if (std::memchr(p, '\n', n) != nullptr) {
    return "ergaebe ein LF";
  }
  return nullptr;
}

// A refused line: its number and why; exit 1.
int zeile_abgelehnt(std::string_view ein_name, std::uint64_t nummer,
                    const char* warum) {
  constexpr std::string_view folge =
      "; sie liesse sich nicht zeilenweise zuruecklesen, nichts weiter "
      "geschrieben";
  melde({ein_name, ": Zeile ", zahl(nummer).text(), " ", warum, folge});
  return 1;
}

// Where the line loop stands: the line at the buffer's start.
struct zeilenstand {
  std::uint64_t nummer = 1;     // its number
  std::uint64_t stelle = 0;     // its bytes already written
  char zuletzt = '\0';          // the last of them, as changed
  const char* warum = nullptr;  // why it is refused
};

// Checks and changes the last `n` text bytes of the line at hand, which end
// at its line end or, for the last line, at the end of the data.
void zeile_aendern(const pwd_schluessel& schluessel, char* anfang,
                   std::size_t n, zeilenstand& z) {
  z.warum = stueck_aendern(schluessel, anfang, n, z.stelle);
  const char letztes = n > 0 ? anfang[n - 1] : z.zuletzt;
  if (z.warum == nullptr && letztes == '\r') {
    z.warum = "ergaebe ein CR am Ende";
  }
}

// Changes the whole lines in b[0, ende), searching for line ends from
// `gesucht` on (the bytes before it hold none). The end of the last whole
// line that passed; at a refused one, z.warum says why.
std::size_t ganze_zeilen(const pwd_schluessel& schluessel, char* b,
                         std::size_t gesucht, std::size_t ende,
                         zeilenstand& z) {
  std::size_t anfang = 0;
  while (const void* lf = std::memchr(b + gesucht, '\n', ende - gesucht)) {
    const auto zeilenende =
        static_cast<std::size_t>(static_cast<const char*>(lf) - b);
    std::size_t textende = zeilenende;
    if (textende > anfang && b[textende - 1] == '\r') {
      --textende;
    }
    zeile_aendern(schluessel, b + anfang, textende - anfang, z);
    if (z.warum != nullptr) {
      break;
    }
    anfang = zeilenende + 1;
    gesucht = anfang;
    ++z.nummer;
    z.stelle = 0;
    z.zuletzt = '\0';
  }
  return anfang;
}

// The line loop of --zeilen: reads, changes and writes the input line by
// line. 0, or the exit status.
int zeilen_umsetzen(const pwd_schluessel& schluessel, griff ein,
                    std::string_view ein_name, const ausgabe& aus,
                    std::string_view aus_name) {
  char* const b = zeilen_puffer.data();
  constexpr std::size_t platz = zeilen_puffer.size();
  zeilenstand z;
  std::size_t belegt = 0;  // bytes of the line at hand held, unchanged
  std::uint64_t gelesen = 0;
  for (;;) {
    const long long n = plattform::lesen(ein, b + belegt, platz - belegt);
    if (n < 0) {
      return gescheitert(ein_name, "Lesen", errno);
    }
    gelesen += static_cast<std::uint64_t>(n);
    const std::size_t ende = belegt + static_cast<std::size_t>(n);
    std::size_t fertig = 0;
    if (n > 0) {
      fertig = ganze_zeilen(schluessel, b, belegt, ende, z);
    } else if (ende > 0) {
      // The last line, without a line end.
      zeile_aendern(schluessel, b, ende, z);
      fertig = z.warum == nullptr ? ende : 0;
    }
    // Whole lines go out; a refused one and what follows do not.
    if (const int nr = plattform::schreiben(aus.g, b, fertig)) {
      return gescheitert(aus_name, "Schreiben", nr);
    }
    if (z.warum != nullptr) {
      return zeile_abgelehnt(ein_name, z.nummer, z.warum);
    }
    if (n == 0) {
      return 0;
    }
    belegt = ende - fertig;
    std::memmove(b, b + fertig, belegt);
    if (belegt == platz) {
      // A line longer than the buffer passes in pieces; the last byte
      // stays, as it may be the CR of a CR LF.
      const std::size_t teil = belegt - 1;
      if (const char* warum = stueck_aendern(schluessel, b, teil, z.stelle)) {
        return zeile_abgelehnt(ein_name, z.nummer, warum);
      }
      if (const int nr = plattform::schreiben(aus.g, b, teil)) {
        return gescheitert(aus_name, "Schreiben", nr);
      }
      z.stelle += teil;
      z.zuletzt = b[teil - 1];
      b[0] = b[teil];
      belegt = 1;
    }
    anzeige.weiter(gelesen);
  }
}

// Help or version on standard output, its lines ended as the system ends
// them. The exit status.
int zeigen(std::string_view text) {
  std::array<char, 2 * hilfetext.size()> platz{};
  std::size_t n = 0;
  for (const char c : text) {
    if (c == '\n') {
      for (const char* e = plattform::zeilenende; *e != '\0'; ++e) {
        platz[n++] = *e;
      }
    } else {
      platz[n++] = c;
    }
  }
  const int nr = plattform::schreiben(1, platz.data(), n);
  return nr == 0 ? 0 : gescheitert(kanal_namen[1], "Schreiben", nr);
}

// Changes one prepared job: opens its output, runs the blocks, closes the
// input and puts the output in place. The exit status.
int ausfuehren(const aufruf& a, const pwd_schluessel& schluessel, auftrag& t) {
  int status = ausgabe_oeffnen(t);
  if (status == 0) {
    if (!a.ruhig && plattform::ist_terminal(2) && t.aus.g != 2 &&
        t.ein_info.regulaer && t.ein_info.groesse >= fortschritt_ab) {
      anzeige.starten(t.ein_info.groesse);
    }
    // On one processor the two threads would only take turns.
    status =
        a.zeilen
            ? zeilen_umsetzen(schluessel, t.ein, t.ein_name, t.aus, t.aus_name)
            : umsetzen(schluessel, t.ein, t.ein_name, t.aus, t.aus_name,
                       t.ein_info.regulaer &&
                           t.ein_info.groesse > block_groesse &&
                           plattform::prozessoren() > 1);
    anzeige.loeschen();
    anzeige.an = false;
  }
  // Closed before the rename: Windows replaces no file that is still open.
  if (t.eingabe != nullptr) {
    (void)plattform::schliessen(t.ein);
  }
  if (status == 0) {
    return ausgabe_abschliessen(t);
  }
  ausgabe_verwerfen(t.aus);
  return status;
}

int lauf(int argc, char** argv) {
  aufruf a;
  befehl b = argumente_lesen(argc, argv, a);
  if (b == befehl::lauf) {
    b = zusammen_pruefen(a);
  }
  switch (b) {
    case befehl::falsch:
      return 2;
    case befehl::hilfe:
      return zeigen(hilfetext);
    case befehl::version:
      return zeigen("pwdkrypt " PWD_VERSION "\n");
    case befehl::lauf:
      break;
  }
  plattform::signale_abfangen();

  // Everything that can fail without the password fails before it is
  // asked: each input is opened and each target checked.
  std::vector<auftrag> auftraege(a.ersetzen ? a.dateien.size() : 1);
  std::vector<bool> bereit(auftraege.size(), false);
  int status = 0;
  for (std::size_t k = 0; k < auftraege.size(); ++k) {
    const char* eingabe = a.dateien.empty() ? nullptr : a.dateien[k];
    const int s =
        vorbereiten(a, eingabe, a.ersetzen ? eingabe : a.ausgabe, auftraege[k]);
    bereit[k] = s == 0;
    status = s != 0 ? s : status;
  }
  if (std::find(bereit.begin(), bereit.end(), true) == bereit.end()) {
    return status;
  }

  int gelegt = -1;
  pwd_schluessel schluessel;
  {
    passwort p;
    if (const int s = passwort_holen(a, p)) {
      status = s;
    } else {
      gelegt = pwd_legen(&schluessel, p.bytes.data(), p.laenge);
    }
  }
  for (std::size_t k = 0; k < auftraege.size(); ++k) {
    if (!bereit[k]) {
      continue;
    }
    if (gelegt != 0) {
      if (auftraege[k].eingabe != nullptr) {
        (void)plattform::schliessen(auftraege[k].ein);
      }
      continue;
    }
    if (const int s = ausfuehren(a, schluessel, auftraege[k])) {
      status = s;
    }
  }
  if (status == 0 && gelegt != 0) {
    return gescheitert("Passwort", "Vorbereiten", EINVAL);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A stream closed at the start is held by /dev/null, so that no file takes
  // its number; reading or writing it is then a failure of its own.
  kanal_offen = plattform::standardkanaele();
  plattform::dateigrenze_als_fehler();
  // Always true where streams have no text mode.
  // cppcheck-suppress knownConditionTrueFalse
  if (!plattform::binaer_stdio()) {
    melde({"Standardkanaele koennen nicht binaer gestellt werden"});
    return 1;
  }
  return lauf(argc, argv);
}
