// SPDX-License-Identifier: MIT
// Signals, the emergency state and the password prompt on POSIX systems. The
// emergency state is what a signal handler must undo before the process
// ends: the temporary file to remove and the terminal whose echo is off. It
// lives in this file alone and changes only with the signals held back.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plattform.hpp"

namespace plattform {

namespace {

struct notfall_stand {
  char zwischen[pfad_max];
  volatile std::sig_atomic_t mit_zwischen;
  int terminal;
  struct termios terminal_vorher;
  volatile std::sig_atomic_t mit_terminal;
};
notfall_stand notfall{};

// The signals that end a run from outside.
constexpr int abbrueche[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// How deep the main thread holds the signals back, and its mask before.
int gehalten = 0;
sigset_t vor_dem_halten{};

extern "C" void notfall_behandeln(int signal) {
  if (notfall.mit_terminal != 0) {
    (void)tcsetattr(notfall.terminal, TCSAFLUSH, &notfall.terminal_vorher);
    const ssize_t geschrieben = write(notfall.terminal, "\n", 1);
    (void)geschrieben;
  }
  if (notfall.mit_zwischen != 0) {
    (void)unlink(notfall.zwischen);
  }
  // Ends the process by the same signal, as if it had not been caught,
  // here and now: the handler does not return.
  (void)std::signal(signal, SIG_DFL);
  sigset_t menge;
  sigemptyset(&menge);
  sigaddset(&menge, signal);
  (void)sigprocmask(SIG_UNBLOCK, &menge, nullptr);
  (void)std::raise(signal);
}

}  // namespace

void signale_abfangen() {
  for (const int s : abbrueche) {
    struct sigaction vorher {};
    if (sigaction(s, nullptr, &vorher) == 0 && vorher.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction neu {};
    neu.sa_handler = notfall_behandeln;
    sigemptyset(&neu.sa_mask);
    for (const int t : abbrueche) {
      sigaddset(&neu.sa_mask, t);
    }
    neu.sa_flags = SA_RESTART;
    (void)sigaction(s, &neu, nullptr);
  }
}

signale_halten::signale_halten() {
  if (gehalten++ == 0) {
    sigset_t menge;
    sigemptyset(&menge);
    for (const int s : abbrueche) {
      sigaddset(&menge, s);
    }
    (void)sigprocmask(SIG_BLOCK, &menge, &vor_dem_halten);
  }
}

signale_halten::~signale_halten() {
  if (--gehalten == 0) {
    (void)sigprocmask(SIG_SETMASK, &vor_dem_halten, nullptr);
  }
}

griff zwischendatei_anlegen(const char* ziel) {
  const signale_halten halten;
  if (const int nr = zwischenname(ziel, notfall.zwischen)) {
    errno = nr;
    return -1;
  }
  const griff g = mkostemp(notfall.zwischen, O_CLOEXEC);
  if (g != -1) {
    notfall.mit_zwischen = 1;
  }
  return g;
}

// Twins of windows/notfall.cpp's three: the state they change is this file's.
fehlernr zwischendatei_schliessen(griff& g) {
  const signale_halten halten;
  const int fehler = schliessen(g);
  g = -1;
  return fehler;
}

void zwischendatei_entfernen(griff& g) {
  const signale_halten halten;
  if (g != -1) {
    (void)zwischendatei_schliessen(g);
  }
  (void)unlink(notfall.zwischen);
  notfall.mit_zwischen = 0;
}

fehlernr zwischendatei_umbenennen(const char* ziel) {
  const signale_halten halten;
  const int fehler = std::rename(notfall.zwischen, ziel) == 0 ? 0 : errno;
  if (fehler == 0) {
    notfall.mit_zwischen = 0;
  }
  return fehler;
}

frage passwort_fragen(const char* aufforderung, char* puffer, std::size_t platz,
                      std::size_t& laenge) {
  laenge = 0;
  const int t = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t == -1) {
    return frage::kein_terminal;
  }
  struct termios vorher {};
  if (tcgetattr(t, &vorher) != 0) {
    (void)close(t);
    return frage::kein_terminal;
  }
  {
    const signale_halten halten;
    notfall.terminal = t;
    notfall.terminal_vorher = vorher;
    notfall.mit_terminal = 1;
    struct termios still = vorher;
    still.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    (void)tcsetattr(t, TCSAFLUSH, &still);
  }
  frage ergebnis = frage::gelesen;
  if (schreiben(t, aufforderung, std::strlen(aufforderung)) != 0) {
    ergebnis = frage::fehler;
  }
  while (ergebnis == frage::gelesen) {
    char c = 0;
    const long long r = lesen(t, &c, 1);
    if (r < 0) {
      ergebnis = frage::fehler;
    } else if (r == 0 || c == '\n') {
      break;
    } else {
      if (laenge < platz) {
        puffer[laenge] = c;
      }
      ++laenge;
    }
  }
  {
    const signale_halten halten;
    (void)tcsetattr(t, TCSAFLUSH, &vorher);
    notfall.mit_terminal = 0;
  }
  (void)schreiben(t, "\n", 1);
  (void)close(t);
  return ergebnis;
}

}  // namespace plattform
