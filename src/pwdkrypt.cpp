// SPDX-License-Identifier: MIT
// pwdkrypt: applies the cipher to a file or a stream. The change of every
// byte is its own inverse, so the same call encrypts and decrypts. The data
// passes through a ring of blocks of fixed size, the stream position carried
// from block to block; an output file is written beside its target and put
// in its place only when every byte has arrived.
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string_view>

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
    "Verschluesselt DATEI mit einem Passwort oder entschluesselt sie: "
    "derselbe\n"
    "Aufruf mit demselben Passwort macht aus dem Chiffrat wieder den "
    "Klartext.\n"
    "Ohne DATEI oder mit - liest pwdkrypt die Standardeingabe. Das Ergebnis "
    "geht\n"
    "auf die Standardausgabe, mit -o in eine Datei, mit -i an die Stelle von\n"
    "DATEI. Jedes Byte bleibt ein Byte: nichts wird angefuegt, ausgelassen "
    "oder\n"
    "umgewandelt.\n"
    "\n"
    "  -o DATEI, --ausgabe=DATEI, --ausgabe DATEI\n"
    "                     das Ergebnis in DATEI schreiben\n"
    "  -i, --ersetzen     DATEI durch ihr Ergebnis ersetzen; die Rechte "
    "bleiben\n"
    "  --passwort-datei=DATEI, --passwort-datei DATEI\n"
    "                     das Passwort aus der ersten Zeile von DATEI lesen\n"
    "  -q, --ruhig        keine Fortschrittszeile zeigen\n"
    "  -h, --hilfe        diese Hilfe zeigen und beenden\n"
    "  --version          die Version zeigen und beenden\n"
    "\n"
    "Das Passwort kommt aus --passwort-datei (die erste Zeile ohne ihr "
    "Zeilenende),\n"
    "sonst aus der Umgebungsvariablen PWDKRYPT_PASSWORT, sonst fragt "
    "pwdkrypt am\n"
    "Terminal danach, ohne Echo. Es ist 1 bis 255 Bytes lang und enthaelt "
    "kein\n"
    "Nullbyte. Keine Option nimmt das Passwort selbst: eine Befehlszeile "
    "koennen\n"
    "andere Benutzer des Rechners sehen.\n"
    "\n"
    "Eine Ausgabedatei (-o, -i) entsteht als Zwischendatei in ihrem "
    "Verzeichnis und\n"
    "ersetzt das Ziel erst, wenn alles gelesen, geschrieben und gesichert "
    "ist. Bei\n"
    "einem Fehler oder Abbruch (SIGINT, SIGTERM, SIGHUP) verschwindet die\n"
    "Zwischendatei, und das Ziel bleibt, wie es war.\n"
    "\n"
    "Ist die Standardfehlerausgabe ein Terminal und die Eingabe eine Datei "
    "ab\n"
    "64 MiB, zeigt eine Zeile den Fortschritt. Nach -- ist jedes Argument "
    "eine\n"
    "DATEI. Wird eine Option mehrfach angegeben, gilt die letzte.\n"
    "\n"
    "Rueckgabewert: 0 bei Erfolg, 1 wenn Oeffnen, Lesen, Schreiben, Sichern "
    "oder\n"
    "Ersetzen scheitert, 2 bei falschem Aufruf (dann wird nichts gelesen und\n"
    "nichts geschrieben).\n"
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

// Writes one diagnostic line to standard error.
void melde(std::initializer_list<std::string_view> teile) {
  anzeige.loeschen();
  zeile z;
  z.dazu("pwdkrypt: ");
  for (const std::string_view teil : teile) {
    z.dazu(teil);
  }
  z.dazu("\n");
  (void)plattform::schreiben(2, z.platz.data(), z.laenge);
}

// A failed operation on a file: its name, what failed and why; exit 1.
int gescheitert(std::string_view name, std::string_view was, int nr) {
  melde({name, ": ", was, " gescheitert: ", grund(nr)});
  return 1;
}

// A bad call: the diagnostic and where help is; exit 2.
int falscher_aufruf(std::initializer_list<std::string_view> teile) {
  melde(teile);
  (void)plattform::schreiben(2, "Hilfe mit: pwdkrypt --hilfe\n", 28);
  return 2;
}

struct aufruf {
  const char* eingabe = nullptr;  // null for standard input
  bool mit_eingabe = false;       // an argument named the input, maybe "-"
  const char* ausgabe = nullptr;
  const char* passwort_datei = nullptr;
  bool ersetzen = false;
  bool ruhig = false;
};

enum class befehl { lauf, hilfe, version, falsch };

// The options that take a value, each with its long and short name.
struct wertoption {
  std::string_view lang;
  std::string_view kurz;
  const char* aufruf::*ziel;
};
constexpr std::array<wertoption, 2> wertoptionen{{
    {"--ausgabe", "-o", &aufruf::ausgabe},
    {"--passwort-datei", "", &aufruf::passwort_datei},
}};

// Takes argument i as an option with a value, "--name=WERT", "--name WERT"
// or "-o WERT"; for the separate forms i moves on to the value.
befehl wert_lesen(int argc, char** argv, int& i, aufruf& a) {
  const std::string_view arg = argv[i];
  for (const wertoption& o : wertoptionen) {
    const char* wert = nullptr;
    if (arg == o.lang || (!o.kurz.empty() && arg == o.kurz)) {
      if (i + 1 < argc) {
        wert = argv[++i];
      }
    } else if (arg.starts_with(o.lang) && arg.size() > o.lang.size() &&
               arg[o.lang.size()] == '=') {
      wert = argv[i] + o.lang.size() + 1;
    } else {
      continue;
    }
    if (wert == nullptr || *wert == '\0') {
      falscher_aufruf({"Option ", o.lang, " braucht einen Dateinamen"});
      return befehl::falsch;
    }
    a.*o.ziel = wert;
    return befehl::lauf;
  }
  falscher_aufruf({"unbekannte Option '", gezeigt(arg).text(), "'"});
  return befehl::falsch;
}

// The options together: -i wants a file and no -o, and -o must not name
// the input.
befehl zusammen_pruefen(const aufruf& a) {
  if (a.ersetzen && a.eingabe == nullptr) {
    falscher_aufruf({"-i braucht eine DATEI (nicht die Standardeingabe)"});
    return befehl::falsch;
  }
  if (a.ersetzen && a.ausgabe != nullptr) {
    falscher_aufruf({"-i und -o schliessen einander aus"});
    return befehl::falsch;
  }
  if (a.ausgabe != nullptr) {
    const plattform::dateiinfo ein = a.eingabe != nullptr
                                         ? plattform::info_pfad(a.eingabe)
                                         : plattform::info_von(0);
    if (plattform::dieselbe(ein, plattform::info_pfad(a.ausgabe))) {
      falscher_aufruf({"Ausgabe '", name_gezeigt(a.ausgabe).text(),
                       "' ist die Eingabedatei"});
      return befehl::falsch;
    }
  }
  return befehl::lauf;
}

// Reads the command line, in order: the first help, version or bad
// argument decides; then the combinations are checked.
befehl lesen(int argc, char** argv, aufruf& a) {
  bool optionen_zu_ende = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionen_zu_ende || arg.size() < 2 || arg[0] != '-') {
      if (a.mit_eingabe) {
        falscher_aufruf({"mehr als eine Datei: '", gezeigt(arg).text(), "'"});
        return befehl::falsch;
      }
      a.mit_eingabe = true;
      a.eingabe = arg == "-" ? nullptr : argv[i];
    } else if (arg == "--") {
      optionen_zu_ende = true;
    } else if (arg == "-h" || arg == "--hilfe") {
      return befehl::hilfe;
    } else if (arg == "--version") {
      return befehl::version;
    } else if (arg == "-i" || arg == "--ersetzen") {
      a.ersetzen = true;
    } else if (arg == "-q" || arg == "--ruhig") {
      a.ruhig = true;
    } else if (wert_lesen(argc, argv, i, a) == befehl::falsch) {
      return befehl::falsch;
    }
  }
  return zusammen_pruefen(a);
}

// The password, at most one byte longer than allowed.
struct passwort {
  std::array<char, passwort_max + 1> bytes{};
  std::size_t laenge = 0;  // of the whole line, possibly beyond bytes
  std::string_view herkunft;
};

// Reads the first line of the password file, without LF or CR LF.
int passwort_datei_lesen(const char* name, passwort& p) {
  const name_gezeigt gezeigter_name(name);
  const griff g = plattform::oeffnen_lesen(name);
  if (g == -1) {
    return gescheitert(gezeigter_name.text(), "Oeffnen", errno);
  }
  std::array<char, 512> stueck{};
  bool zeilenende = false;
  while (!zeilenende && p.laenge <= p.bytes.size()) {
    const long long r = plattform::lesen(g, stueck.data(), stueck.size());
    if (r < 0) {
      const int nr = errno;
      (void)plattform::schliessen(g);
      return gescheitert(gezeigter_name.text(), "Lesen", nr);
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
  (void)plattform::schliessen(g);
  if (zeilenende && p.laenge > 0 && p.laenge <= p.bytes.size() &&
      p.bytes[p.laenge - 1] == '\r') {
    --p.laenge;
  }
  return 0;
}

// Finds the password: the file of --passwort-datei, the environment, or the
// terminal, in this order. 0, or the exit status.
int passwort_holen(const aufruf& a, passwort& p) {
  if (a.passwort_datei != nullptr) {
    p.herkunft = "--passwort-datei";
    if (const int status = passwort_datei_lesen(a.passwort_datei, p)) {
      return status;
    }
  } else if (const char* wert = plattform::umgebung(passwort_variable)) {
    p.herkunft = passwort_variable;
    p.laenge = std::strlen(wert);
    std::memcpy(p.bytes.data(), wert,
                p.laenge < p.bytes.size() ? p.laenge : p.bytes.size());
  } else {
    p.herkunft = "dem Terminal";
    switch (plattform::passwort_fragen("Passwort: ", p.bytes.data(),
                                       p.bytes.size(), p.laenge)) {
      case plattform::frage::gelesen:
        break;
      case plattform::frage::kein_terminal:
        return falscher_aufruf({"kein Passwort: weder --passwort-datei noch ",
                                passwort_variable,
                                " gegeben, und kein Terminal zum Fragen"});
      case plattform::frage::fehler:
        return gescheitert("Terminal", "Lesen", errno);
    }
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

// Where the result goes: standard output, a file that is not a regular one
// (written as it is), or a temporary file beside the target.
struct ausgabe {
  griff g = 1;
  bool zwischen = false;
  bool eigen = false;  // g was opened here
  std::string_view name = "Standardausgabe";
};

// Opens the output for a target file. 0, or the exit status.
int ausgabe_oeffnen(const char* ziel, std::string_view name, ausgabe& aus) {
  aus.name = name;
  const plattform::dateiinfo info = plattform::info_pfad(ziel);
  if (info.da && info.verzeichnis) {
    return gescheitert(name, "Oeffnen", EISDIR);
  }
  if (info.da && !info.regulaer) {
    aus.g = plattform::oeffnen_schreiben(ziel);
    if (aus.g == -1) {
      return gescheitert(name, "Oeffnen", errno);
    }
    aus.eigen = true;
    return 0;
  }
  aus.g = plattform::zwischendatei_anlegen(ziel);
  if (aus.g == -1) {
    return gescheitert(name, "Anlegen der Zwischendatei", errno);
  }
  const unsigned rechte = info.da ? info.rechte : plattform::neue_rechte();
  if (const int nr = plattform::rechte_setzen(aus.g, rechte)) {
    plattform::zwischendatei_entfernen(aus.g);
    return gescheitert(name, "Setzen der Rechte", nr);
  }
  aus.eigen = true;
  aus.zwischen = true;
  return 0;
}

// Brings the temporary file onto the disk and puts it in the target's
// place, or removes it. 0, or the exit status.
int ausgabe_abschliessen(const char* ziel, ausgabe& aus) {
  if (!aus.eigen) {
    return 0;
  }
  if (!aus.zwischen) {
    const int nr = plattform::schliessen(aus.g);
    return nr == 0 ? 0 : gescheitert(aus.name, "Schliessen", nr);
  }
  std::string_view was = "Sichern";
  int nr = plattform::sichern(aus.g);
  if (nr == 0) {
    was = "Schliessen";
    nr = plattform::zwischendatei_schliessen(aus.g);
  }
  if (nr == 0) {
    was = "Ersetzen";
    nr = plattform::zwischendatei_umbenennen(ziel);
  }
  if (nr != 0) {
    plattform::zwischendatei_entfernen(aus.g);
    return gescheitert(aus.name, was, nr);
  }
  nr = plattform::eintrag_sichern(ziel);
  return nr == 0 ? 0 : gescheitert(aus.name, "Sichern des Verzeichnisses", nr);
}

// Leaves no trace of a failed run: the temporary file goes, a file opened
// as it is gets closed.
void ausgabe_verwerfen(ausgabe& aus) {
  if (aus.zwischen) {
    plattform::zwischendatei_entfernen(aus.g);
  } else if (aus.eigen) {
    (void)plattform::schliessen(aus.g);
  }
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
             std::string_view ein_name, ausgabe& aus, bool nebenbei) {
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
    return gescheitert(aus.name, "Schreiben", r.fehler);
  }
  return nr == 0 ? 0 : gescheitert(ein_name, was, nr);
}

// Help or version on standard output. The exit status.
int zeigen(std::string_view text) {
  const int nr = plattform::schreiben(1, text.data(), text.size());
  return nr == 0 ? 0 : gescheitert("Standardausgabe", "Schreiben", nr);
}

int lauf(int argc, char** argv) {
  aufruf a;
  switch (lesen(argc, argv, a)) {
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

  passwort p;
  if (const int status = passwort_holen(a, p)) {
    return status;
  }
  pwd_schluessel schluessel;
  const int gelegt = pwd_legen(&schluessel, p.bytes.data(), p.laenge);
  p.bytes.fill('\0');
  if (gelegt != 0) {
    return gescheitert("Passwort", "Vorbereiten", EINVAL);
  }

  const name_gezeigt ein_gezeigt(a.eingabe != nullptr ? a.eingabe : "");
  const std::string_view ein_name =
      a.eingabe != nullptr ? ein_gezeigt.text() : "Standardeingabe";
  griff ein = 0;
  if (a.eingabe != nullptr) {
    ein = plattform::oeffnen_lesen(a.eingabe);
    if (ein == -1) {
      return gescheitert(ein_name, "Oeffnen", errno);
    }
  }
  const plattform::dateiinfo ein_info = plattform::info_von(ein);

  const char* ziel = a.ersetzen ? a.eingabe : a.ausgabe;
  const name_gezeigt ziel_gezeigt(ziel != nullptr ? ziel : "");
  ausgabe aus;
  int status = 0;
  if (ziel != nullptr) {
    // A symbolic link stays: the file it points to is replaced.
    static char echt[4200];
    const char* pfad = plattform::ersetzbarer_pfad(ziel, echt);
    status = pfad == nullptr
                 ? gescheitert(ziel_gezeigt.text(), "Aufloesen", errno)
                 : ausgabe_oeffnen(pfad, ziel_gezeigt.text(), aus);
    ziel = pfad;
  }
  if (status == 0) {
    if (!a.ruhig && plattform::ist_terminal(2) && ein_info.regulaer &&
        ein_info.groesse >= fortschritt_ab) {
      anzeige.starten(ein_info.groesse);
    }
    // On one processor the two threads would only take turns.
    status = umsetzen(schluessel, ein, ein_name, aus,
                      ein_info.regulaer && ein_info.groesse > block_groesse &&
                          plattform::prozessoren() > 1);
    anzeige.loeschen();
  }
  // Closed before the rename: Windows replaces no file that is still open.
  if (a.eingabe != nullptr) {
    (void)plattform::schliessen(ein);
  }
  if (status == 0) {
    return ausgabe_abschliessen(ziel, aus);
  }
  ausgabe_verwerfen(aus);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Always true where streams have no text mode.
  // cppcheck-suppress knownConditionTrueFalse
  if (!plattform::binaer_stdio()) {
    melde({"Standardkanaele koennen nicht binaer gestellt werden"});
    return 1;
  }
  return lauf(argc, argv);
}
