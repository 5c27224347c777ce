// SPDX-License-Identifier: MIT
// Signals, the emergency state and the password prompt on Windows. The
// emergency state is what the handler of Ctrl+C must undo before the process
// ends: the temporary file to remove and the console whose echo is off. It
// lives in this file alone and changes only with the handler held back.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "fenster.hpp"
#include "plattform.hpp"

namespace plattform {

namespace {

struct notfall_stand {
  char zwischen[pfad_max];
  volatile std::sig_atomic_t mit_zwischen;
  volatile griff zwischen_griff;
  HANDLE konsole;
  DWORD konsole_modus;
  volatile std::sig_atomic_t mit_terminal;
};
notfall_stand notfall{};

// Ctrl+C is handled on a thread of its own, which waits for the count of
// holds to drop to zero.
std::atomic<int> notfall_gehalten{0};

extern "C" void notfall_behandeln(int signal) {
  while (notfall_gehalten.load() != 0) {
    Sleep(1);
  }
  if (notfall.mit_terminal != 0) {
    SetConsoleMode(notfall.konsole, notfall.konsole_modus);
  }
  if (notfall.mit_zwischen != 0) {
    (void)_close(notfall.zwischen_griff);
    (void)_unlink(notfall.zwischen);
  }
  std::_Exit(128 + signal);
}

}  // namespace

void signale_abfangen() {
  for (const int s : {SIGINT, SIGTERM, SIGBREAK}) {
    (void)std::signal(s, notfall_behandeln);
  }
}

signale_halten::signale_halten() { ++notfall_gehalten; }

signale_halten::~signale_halten() { --notfall_gehalten; }

griff zwischendatei_anlegen(const char* ziel) {
  const signale_halten halten;
  if (const fehlernr nr = zwischenname(ziel, notfall.zwischen)) {
    errno = nr;
    return -1;
  }
  // The six X at the end of the name.
  char* frei = notfall.zwischen + std::strlen(notfall.zwischen) - 6;
  unsigned long long saat =
      (static_cast<unsigned long long>(GetCurrentProcessId()) << 32U) ^
      GetTickCount64();
  griff g = -1;
  for (int versuch = 0; versuch < 100 && g == -1; ++versuch) {
    constexpr char zeichen[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    saat = saat * 6364136223846793005ULL + 1442695040888963407ULL;
    unsigned long long z = saat >> 20U;
    for (int i = 0; i < 6; ++i, z /= 36) {
      frei[i] = zeichen[z % 36];
    }
    g = _open(notfall.zwischen, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
              _S_IREAD | _S_IWRITE);
    if (g == -1 && errno != EEXIST) {
      break;
    }
  }
  if (g != -1) {
    notfall.zwischen_griff = g;
    notfall.mit_zwischen = 1;
  }
  return g;
}

// Twins of posix/notfall.cpp's three: the state they change is this file's.
fehlernr zwischendatei_schliessen(griff& g) {
  const signale_halten halten;
  const int fehler = schliessen(g);
  g = -1;
  notfall.zwischen_griff = -1;
  return fehler;
}

void zwischendatei_entfernen(griff& g) {
  const signale_halten halten;
  if (g != -1) {
    (void)zwischendatei_schliessen(g);
  }
  (void)_unlink(notfall.zwischen);
  notfall.mit_zwischen = 0;
}

// Windows moves over whatever the name holds then.
fehlernr zwischendatei_umbenennen(const char* ziel,
                                  const dateiinfo& /*vorher*/) {
  const signale_halten halten;
  // A read-only target (replaced with -f) takes no move over it: the mark
  // is lifted for the move and set on the new file.
  const DWORD merkmale = GetFileAttributesA(ziel);
  const bool nur_lesbar = merkmale != INVALID_FILE_ATTRIBUTES &&
                          (merkmale & FILE_ATTRIBUTE_READONLY) != 0;
  if (nur_lesbar) {
    SetFileAttributesA(ziel,
                       merkmale & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  const int fehler =
      MoveFileExA(notfall.zwischen, ziel,
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
          ? 0
          : win_errno();
  if (nur_lesbar) {
    SetFileAttributesA(
        ziel, fehler == 0 ? GetFileAttributesA(ziel) | FILE_ATTRIBUTE_READONLY
                          : merkmale);
  }
  if (fehler == 0) {
    notfall.mit_zwischen = 0;
  }
  return fehler;
}

frage passwort_fragen(const char* aufforderung, char* puffer, std::size_t platz,
                      std::size_t& laenge) {
  laenge = 0;
  HANDLE ein = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  DWORD modus = 0;
  if (ein == INVALID_HANDLE_VALUE || GetConsoleMode(ein, &modus) == 0) {
    if (ein != INVALID_HANDLE_VALUE) {
      CloseHandle(ein);
    }
    return frage::kein_terminal;
  }
  HANDLE aus = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  {
    const signale_halten halten;
    notfall.konsole = ein;
    notfall.konsole_modus = modus;
    notfall.mit_terminal = 1;
    SetConsoleMode(ein, (modus & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) |
                            ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
  }
  DWORD n = 0;
  if (aus != INVALID_HANDLE_VALUE) {
    WriteFile(aus, aufforderung, static_cast<DWORD>(std::strlen(aufforderung)),
              &n, nullptr);
  }
  frage ergebnis = frage::gelesen;
  for (;;) {
    char c = 0;
    if (ReadFile(ein, &c, 1, &n, nullptr) == 0) {
      ergebnis = frage::fehler;
      break;
    }
    if (n == 0 || c == '\n') {
      break;
    }
    if (laenge < platz) {
      puffer[laenge] = c;
    }
    ++laenge;
  }
  if (laenge > 0 && laenge <= platz && puffer[laenge - 1] == '\r') {
    --laenge;
  }
  {
    const signale_halten halten;
    SetConsoleMode(ein, modus);
    notfall.mit_terminal = 0;
  }
  if (aus != INVALID_HANDLE_VALUE) {
    WriteFile(aus, "\r\n", 2, &n, nullptr);
    CloseHandle(aus);
  }
  CloseHandle(ein);
  return ergebnis;
}

}  // namespace plattform
