// SPDX-License-Identifier: MIT
// Signals, the emergency state and the password prompt on POSIX systems. The
// emergency state is what a signal handler must undo before the process
// ends: the temporary file to remove and the terminal whose echo is off. It
// lives in this file alone and changes only with the signals held back.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "plattform.hpp"

namespace plattform {

namespace {

struct notfall_stand {
  char zwischen[pfad_max];
  volatile std::sig_atomic_t mit_zwischen;
  int terminal;
  struct termios terminal_vorher;
  struct termios terminal_still;
  volatile std::sig_atomic_t mit_terminal;
};
notfall_stand notfall{};

// The signals that end a run from outside: every one whose default action
// ends the process, but SIGKILL and SIGSTOP, which no handler sees, SIGXFSZ,
// which dateigrenze_als_fehler turns into a failed write, SIGPIPE, which
// ends the run as it ends cat (the writer thread, which holds these back,
// would get EPIPE instead), and the faults of the program itself (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS), which belong to a debugger or a
// sanitizer. The real-time signals follow at run time.
constexpr int abbrueche[] = {
    SIGINT,    SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM, SIGUSR1,
    SIGUSR2,   SIGABRT, SIGXCPU, SIGVTALRM, SIGPROF,
#if defined(SIGPOLL)
    SIGPOLL,
#endif
#if defined(SIGPWR)
    SIGPWR,
#endif
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
#if defined(SIGLOST)
    SIGLOST,
#endif
#if defined(SIGEMT)
    SIGEMT,
#endif
};

// The set of them all.
sigset_t abbruch_menge() {
  sigset_t menge;
  sigemptyset(&menge);
  for (const int s : abbrueche) {
    sigaddset(&menge, s);
  }
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
    sigaddset(&menge, s);
  }
#endif
  return menge;
}

// How deep the main thread holds the signals back, and its mask before.
int gehalten = 0;
sigset_t vor_dem_halten{};

// A signal's default action, here and now, as if it had not been caught:
// the disposition back to the default, the signal let through and raised.
void wie_unbehandelt(int signal) {
  (void)std::signal(signal, SIG_DFL);
  sigset_t menge;
  sigemptyset(&menge);
  sigaddset(&menge, signal);
  (void)sigprocmask(SIG_UNBLOCK, &menge, nullptr);
  (void)std::raise(signal);
}

extern "C" void notfall_behandeln(int signal) {
  if (notfall.mit_terminal != 0) {
    // First, so that a SIGCONT meanwhile turns the echo off no more.
    notfall.mit_terminal = 0;
    (void)tcsetattr(notfall.terminal, TCSAFLUSH, &notfall.terminal_vorher);
    const ssize_t geschrieben = write(notfall.terminal, "\n", 1);
    (void)geschrieben;
  }
  if (notfall.mit_zwischen != 0) {
    (void)unlink(notfall.zwischen);
  }
  // Ends the process by the same signal, as if it had not been caught,
  // here and now: the handler does not return.
  wie_unbehandelt(signal);
}

// A stop at the prompt (Ctrl+Z): the terminal as it was, for the shell,
// then the stop itself; once continued, the echo is off again.
extern "C" void halt_behandeln(int signal) {
  const int fehler = errno;
  if (notfall.mit_terminal != 0) {
    (void)tcsetattr(notfall.terminal, TCSAFLUSH, &notfall.terminal_vorher);
  }
  struct sigaction eigen {};
  (void)sigaction(signal, nullptr, &eigen);
  wie_unbehandelt(signal);
  // Here once continued.
  // cppcheck-suppress unreachableCode
  (void)sigaction(signal, &eigen, nullptr);
  if (notfall.mit_terminal != 0) {
    (void)tcsetattr(notfall.terminal, TCSAFLUSH, &notfall.terminal_still);
  }
  errno = fehler;
}

// Continued after any stop, SIGSTOP too, the shell may have turned the echo
// back on: off again before the next key is read.
extern "C" void weiter_behandeln(int /*signal*/) {
  const int fehler = errno;
  if (notfall.mit_terminal != 0) {
    (void)tcsetattr(notfall.terminal, TCSAFLUSH, &notfall.terminal_still);
  }
  errno = fehler;
}

// The handlers of a stop and of its end while the prompt waits, and the
// dispositions they replace. A stop that the caller ignores stays ignored.
struct halt_abfangen {
  static constexpr int signale[] = {SIGTSTP, SIGCONT};
  halt_abfangen() {
    for (std::size_t i = 0; i < std::size(signale); ++i) {
      struct sigaction neu {};
      neu.sa_handler = i == 0 ? halt_behandeln : weiter_behandeln;
      neu.sa_mask = abbruch_menge();
      neu.sa_flags = SA_RESTART;
      gesetzt[i] = sigaction(signale[i], nullptr, &vorher[i]) == 0 &&
                   vorher[i].sa_handler != SIG_IGN &&
                   sigaction(signale[i], &neu, nullptr) == 0;
    }
  }
  ~halt_abfangen() {
    for (std::size_t i = 0; i < std::size(signale); ++i) {
      if (gesetzt[i]) {
        (void)sigaction(signale[i], &vorher[i], nullptr);
      }
    }
  }
  halt_abfangen(const halt_abfangen&) = delete;
  halt_abfangen& operator=(const halt_abfangen&) = delete;
  struct sigaction vorher[2]{};
  bool gesetzt[2] = {};
};

}  // namespace

void signale_abfangen() {
  const sigset_t menge = abbruch_menge();
  // Signal numbers are small: the highest real-time one is below 128.
  for (int s = 1; s < 128; ++s) {
    struct sigaction vorher {};
    if (sigismember(&menge, s) != 1 || sigaction(s, nullptr, &vorher) != 0 ||
        vorher.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction neu {};
    neu.sa_handler = notfall_behandeln;
    neu.sa_mask = menge;
    neu.sa_flags = SA_RESTART;
    (void)sigaction(s, &neu, nullptr);
  }
}

signale_halten::signale_halten() {
  if (gehalten++ == 0) {
    const sigset_t menge = abbruch_menge();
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
  if (const fehlernr nr = zwischenname(ziel, notfall.zwischen)) {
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

#if defined(RENAME_EXCHANGE) && defined(RENAME_NOREPLACE)
// The temporary file in the place of `ziel`, if that is still the file of
// `vorher` or still none: swapped at once, and what came out held to
// `vorher` (its change time moves with the swap: its rights and owner
// instead). 0, EEXIST when the place holds another file, or errno (EINVAL
// where the file system cannot swap). Should swapping back fail, the new
// file stays in place and what came out keeps the temporary name.
fehlernr tauschen(const char* ziel, const dateiinfo& vorher) {
  if (!vorher.da) {
    return renameat2(AT_FDCWD, notfall.zwischen, AT_FDCWD, ziel,
                     RENAME_NOREPLACE) == 0
               ? 0
               : errno;
  }
  if (renameat2(AT_FDCWD, notfall.zwischen, AT_FDCWD, ziel, RENAME_EXCHANGE) !=
      0) {
    return errno;
  }
  // What came out, not followed if it is a link.
  struct stat st {};
  const dateiinfo alt = info_pfad(notfall.zwischen);
  const bool derselbe =
      lstat(notfall.zwischen, &st) == 0 && S_ISREG(st.st_mode) &&
      dieselbe(alt, vorher) && alt.groesse == vorher.groesse &&
      alt.zeit == vorher.zeit && alt.rechte == vorher.rechte &&
      alt.besitzer == vorher.besitzer && alt.gruppe == vorher.gruppe;
  if (derselbe) {
    (void)unlink(notfall.zwischen);
    return 0;
  }
  return renameat2(AT_FDCWD, notfall.zwischen, AT_FDCWD, ziel,
                   RENAME_EXCHANGE) == 0
             ? EEXIST
             : 0;
}
#endif

fehlernr zwischendatei_umbenennen(const char* ziel, const dateiinfo& vorher) {
  const signale_halten halten;
#if defined(RENAME_EXCHANGE) && defined(RENAME_NOREPLACE)
  if (const fehlernr nr = tauschen(ziel, vorher);
      nr != EINVAL && nr != ENOSYS) {
    if (nr == 0) {
      notfall.mit_zwischen = 0;
    }
    return nr;
  }
#endif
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
    notfall.terminal_still = vorher;
    notfall.terminal_still.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    (void)tcsetattr(t, TCSAFLUSH, &notfall.terminal_still);
  }
  frage ergebnis = frage::gelesen;
  {
    // Installed once the state is whole, removed before it is cleared.
    const halt_abfangen halt;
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
