// SPDX-License-Identifier: MIT
// Everything the driver needs from the operating system, in one place. The
// driver writes its line ends itself, so every stream it uses is opened in
// binary mode and the bytes are those the driver chose on every platform.
#ifndef PWD_PLATTFORM_HPP
#define PWD_PLATTFORM_HPP

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace plattform {

// Puts standard output and standard error into binary mode. False on failure.
inline bool binaer_konsole() {
#if defined(_WIN32)
  return _setmode(_fileno(stdout), _O_BINARY) != -1 &&
         _setmode(_fileno(stderr), _O_BINARY) != -1;
#else
  return true;
#endif
}

// Which of standard input, output and error were open at start. One that
// was closed is held by /dev/null from then on, so that no file the program
// opens takes its number and receives what was meant for that stream; the
// program must not write to it. Windows gives a file no such number.
inline std::array<bool, 3> standardkanaele() {
  std::array<bool, 3> offen{true, true, true};
#if !defined(_WIN32)
  for (int nr = 0; nr < 3; ++nr) {
    if (fcntl(nr, F_GETFD) == -1) {
      // The lowest free number, which is this one: the ones below are open.
      offen[static_cast<std::size_t>(nr)] = false;
      (void)open("/dev/null", nr == 0 ? O_RDONLY : O_WRONLY);
    }
  }
#endif
  return offen;
}

// Creates or truncates the file `name` for reading and writing, in binary
// mode. Null on failure, with errno set; a directory of that name gives
// EISDIR everywhere (Windows itself only says EACCES).
inline std::FILE* datei_anlegen(const char* name) {
  std::FILE* datei = std::fopen(name, "w+b");
#if defined(_WIN32)
  struct _stat64 info {};
  if (datei == nullptr && errno == EACCES && _stat64(name, &info) == 0 &&
      (info.st_mode & _S_IFDIR) != 0) {
    errno = EISDIR;
  }
#endif
  return datei;
}

// The value of the environment variable `name`, or null when it is not set.
inline const char* umgebung(const char* name) { return std::getenv(name); }

}  // namespace plattform

// ---------------------------------------------------------------------------
// The file tool pwdkrypt: raw file handles, the replacing rename, the
// terminal without echo, and the signals that must not leave a temporary
// file or a silent terminal behind.
// ---------------------------------------------------------------------------

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <termios.h>

#include <climits>
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

namespace plattform {

// A file handle of the C runtime (a descriptor); -1 is none.
using griff = int;

// How the system ends a line of text on the console: the programs' help and
// diagnostics end theirs so.
#if defined(_WIN32)
inline constexpr char zeilenende[] = "\r\n";
#else
inline constexpr char zeilenende[] = "\n";
#endif

// Puts standard input, output and error into binary mode. False on failure.
inline bool binaer_stdio() {
#if defined(_WIN32)
  return _setmode(0, _O_BINARY) != -1 && _setmode(1, _O_BINARY) != -1 &&
         _setmode(2, _O_BINARY) != -1;
#else
  return true;
#endif
}

inline bool ist_terminal(griff g) {
#if defined(_WIN32)
  return _isatty(g) != 0;
#else
  return isatty(g) == 1;
#endif
}

// What pwdkrypt needs to know of a file: its kind, size, permission bits and
// identity (device and inode; volume and file index on Windows).
struct dateiinfo {
  bool da = false;
  bool regulaer = false;
  bool verzeichnis = false;
  std::uint64_t groesse = 0;
  unsigned rechte = 0;
  std::uint64_t geraet = 0;
  std::uint64_t knoten = 0;
  bool kennung = false;     // geraet and knoten are known
  std::uint64_t namen = 1;  // hard links: names of the file
  unsigned besitzer = 0;    // owner and group; 0 on Windows
  unsigned gruppe = 0;
};

// The longest path that pwdkrypt builds (a temporary name, a link's target
// joined to its folder): more than any PATH_MAX of the systems it runs on.
constexpr std::size_t pfad_max = 4200;

inline bool dieselbe(const dateiinfo& a, const dateiinfo& b) {
  return a.kennung && b.kennung && a.geraet == b.geraet && a.knoten == b.knoten;
}

#if defined(_WIN32)
inline void kennung_von(HANDLE h, dateiinfo& info) {
  BY_HANDLE_FILE_INFORMATION b{};
  if (h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &b) != 0) {
    info.geraet = b.dwVolumeSerialNumber;
    info.knoten = (std::uint64_t{b.nFileIndexHigh} << 32U) | b.nFileIndexLow;
    info.kennung = true;
    info.namen = b.nNumberOfLinks;
  }
}

inline void art_von(const struct _stat64& st, dateiinfo& info) {
  info.da = true;
  info.regulaer = (st.st_mode & _S_IFMT) == _S_IFREG;
  info.verzeichnis = (st.st_mode & _S_IFMT) == _S_IFDIR;
  info.groesse = static_cast<std::uint64_t>(st.st_size);
  info.rechte = static_cast<unsigned>(st.st_mode) & 0777U;
}

// errno for the last Win32 error of a file call.
inline int win_errno() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_BUSY:
      return EBUSY;
    default:
      return EIO;
  }
}
#else
inline void art_von(const struct stat& st, dateiinfo& info) {
  info.da = true;
  info.regulaer = S_ISREG(st.st_mode);
  info.verzeichnis = S_ISDIR(st.st_mode);
  info.groesse = static_cast<std::uint64_t>(st.st_size);
  info.rechte = static_cast<unsigned>(st.st_mode) & 07777U;
  info.geraet = static_cast<std::uint64_t>(st.st_dev);
  info.knoten = static_cast<std::uint64_t>(st.st_ino);
  info.kennung = true;
  info.namen = static_cast<std::uint64_t>(st.st_nlink);
  info.besitzer = static_cast<unsigned>(st.st_uid);
  info.gruppe = static_cast<unsigned>(st.st_gid);
}
#endif

// The file behind an open handle.
inline dateiinfo info_von(griff g) {
  dateiinfo info;
#if defined(_WIN32)
  struct _stat64 st {};
  if (_fstat64(g, &st) == 0) {
    art_von(st, info);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the CRT's own handle type
    kennung_von(reinterpret_cast<HANDLE>(_get_osfhandle(g)), info);
  }
#else
  struct stat st {};
  if (fstat(g, &st) == 0) {
    art_von(st, info);
  }
#endif
  return info;
}

// The file that a path names, links followed; da is false when there is
// none.
inline dateiinfo info_pfad(const char* name) {
  dateiinfo info;
#if defined(_WIN32)
  struct _stat64 st {};
  if (_stat64(name, &st) == 0) {
    art_von(st, info);
    HANDLE h = CreateFileA(
        name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      kennung_von(h, info);
      CloseHandle(h);
    }
  }
#else
  struct stat st {};
  if (stat(name, &st) == 0) {
    art_von(st, info);
  }
#endif
  return info;
}

// The path that a rename must replace for `name`: the file that a chain of
// symbolic links ends in, which need not exist yet (a dangling link names
// the file to create, as a shell redirection would), or `name` itself. Null
// with errno set when the chain is too long (ELOOP) or a path too long.
inline const char* ersetzbarer_pfad(const char* name, char (&platz)[pfad_max]) {
#if defined(_WIN32)
  (void)platz;
  return name;
#else
  struct stat st {};
  if (lstat(name, &st) != 0 || !S_ISLNK(st.st_mode)) {
    return name;
  }
  const std::size_t n = std::strlen(name);
  if (n >= sizeof platz) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  std::memcpy(platz, name, n + 1);
  char ziel[pfad_max];
  // As many links as the kernel follows in one path.
  for (int tiefe = 0; tiefe < 40; ++tiefe) {
    const ssize_t laenge = readlink(platz, ziel, sizeof ziel - 1);
    if (laenge < 0) {
      return errno == EINVAL || errno == ENOENT ? platz : nullptr;
    }
    const auto z = static_cast<std::size_t>(laenge);
    ziel[z] = '\0';
    // A relative target counts from the folder of the link.
    const char* strich = std::strrchr(platz, '/');
    const std::size_t ordner =
        ziel[0] == '/' || strich == nullptr
            ? 0
            : static_cast<std::size_t>(strich - platz) + 1;
    if (ordner + z >= sizeof platz) {
      errno = ENAMETOOLONG;
      return nullptr;
    }
    std::memcpy(platz + ordner, ziel, z + 1);
    if (lstat(platz, &st) != 0) {
      return errno == ENOENT ? platz : nullptr;
    }
    if (!S_ISLNK(st.st_mode)) {
      return platz;
    }
  }
  errno = ELOOP;
  return nullptr;
#endif
}

// Which standard stream a path names, as /dev/stdin, /dev/stdout,
// /dev/stderr, /dev/fd/N or /proc/self/fd/N do for N of 0 to 2: its
// number, or -1 for any other path. Windows has no such names.
inline griff standardkanal(const char* name) {
#if defined(_WIN32)
  (void)name;
  return -1;
#else
  constexpr std::array<const char*, 3> namen{"/dev/stdin", "/dev/stdout",
                                             "/dev/stderr"};
  for (std::size_t i = 0; i < namen.size(); ++i) {
    if (std::strcmp(name, namen[i]) == 0) {
      return static_cast<griff>(i);
    }
  }
  for (const char* vorn : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::size_t n = std::strlen(vorn);
    if (std::strncmp(name, vorn, n) == 0 && name[n] >= '0' && name[n] <= '2' &&
        name[n + 1] == '\0') {
      return name[n] - '0';
    }
  }
  return -1;
#endif
}

// Whether the caller may write the existing file `name`, tried as a shell
// redirection would open it, but without truncating it or waiting for a
// reader. 0 or errno.
inline int schreibbar(const char* name) {
#if defined(_WIN32)
  const int g = _open(name, _O_WRONLY | _O_BINARY);
  if (g == -1) {
    return errno;
  }
  (void)_close(g);
  return 0;
#else
  const int g = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (g == -1) {
    return errno;
  }
  (void)close(g);
  return 0;
#endif
}

// Whether the folder that would hold `pfad` exists: 0, or errno (ENOENT,
// ENOTDIR, ...).
inline int ordner_da(const char* pfad) {
  char ordner[pfad_max];
  const char* strich = std::strrchr(pfad, '/');
#if defined(_WIN32)
  const char* rueck = std::strrchr(pfad, '\\');
  if (rueck != nullptr && (strich == nullptr || rueck > strich)) {
    strich = rueck;
  }
#endif
  if (strich == nullptr) {
    return 0;
  }
  const std::size_t n =
      strich == pfad ? 1 : static_cast<std::size_t>(strich - pfad);
  if (n >= sizeof ordner) {
    return ENAMETOOLONG;
  }
  std::memcpy(ordner, pfad, n);
  ordner[n] = '\0';
  const dateiinfo info = info_pfad(ordner);
  if (!info.da) {
    return errno;
  }
  return info.verzeichnis ? 0 : ENOTDIR;
}

// Opens a file for reading. -1 on failure, with errno set; a directory gives
// EISDIR everywhere.
inline griff oeffnen_lesen(const char* name) {
#if defined(_WIN32)
  const griff g = _open(name, _O_RDONLY | _O_BINARY);
  if (g == -1 && errno == EACCES && info_pfad(name).verzeichnis) {
    errno = EISDIR;
  } else if (g == -1 && errno == ENOENT && ordner_da(name) == ENOTDIR) {
    errno = ENOTDIR;
  }
  return g;
#else
  const griff g = open(name, O_RDONLY | O_CLOEXEC);
  if (g != -1 && info_von(g).verzeichnis) {
    (void)close(g);
    errno = EISDIR;
    return -1;
  }
  return g;
#endif
}

// Opens an existing file that is no regular file (a device, a pipe) for
// writing, as it is. -1 on failure, with errno set.
inline griff oeffnen_schreiben(const char* name) {
#if defined(_WIN32)
  return _open(name, _O_WRONLY | _O_BINARY);
#else
  return open(name, O_WRONLY | O_CLOEXEC);
#endif
}

#if defined(_WIN32)
// A byte count for the CRT's read and write, which take an unsigned int: at
// most 1 GiB at a time. A template, as size_t is that same type on 32 bits.
template <typename T>
constexpr unsigned crt_anzahl(T n) {
  return static_cast<unsigned>(n < T{0x40000000U} ? n : T{0x40000000U});
}
#endif

// One read: the number of bytes (0 at the end), or -1 with errno set.
inline long long lesen(griff g, void* puffer, std::size_t n) {
  for (;;) {
#if defined(_WIN32)
    const int r = _read(g, puffer, crt_anzahl(n));
#else
    const ssize_t r = read(g, puffer, n);
#endif
    if (r >= 0 || errno != EINTR) {
      return r;
    }
  }
}

// Writes all n bytes. 0, or the errno of the write that failed.
inline int schreiben(griff g, const void* daten, std::size_t n) {
  const char* p = static_cast<const char*>(daten);
  while (n > 0) {
    errno = 0;
#if defined(_WIN32)
    const int r = _write(g, p, crt_anzahl(n));
#else
    const ssize_t r = write(g, p, n);
#endif
    if (r < 0 && errno == EINTR) {
      continue;
    }
    if (r <= 0) {
#if defined(_WIN32)
      // A pipe without reader reports an invalid argument on Windows.
      // NOLINTNEXTLINE(performance-no-int-to-ptr): the CRT's own handle type
      if (errno == EINVAL && GetFileType(reinterpret_cast<HANDLE>(
                                 _get_osfhandle(g))) == FILE_TYPE_PIPE) {
        return EPIPE;
      }
#endif
      return errno != 0 ? errno : EIO;
    }
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return 0;
}

// Brings what was written to the handle onto the disk. 0 or errno.
inline int sichern(griff g) {
#if defined(_WIN32)
  return _commit(g) == 0 ? 0 : errno;
#else
  return fsync(g) == 0 ? 0 : errno;
#endif
}

// Closes the handle. 0 or errno.
inline int schliessen(griff g) {
#if defined(_WIN32)
  return _close(g) == 0 ? 0 : errno;
#else
  return close(g) == 0 || errno == EINTR ? 0 : errno;
#endif
}

// The permission bits a newly created file gets when it asks for
// `gewollt`: those less the umask.
inline unsigned neue_rechte(unsigned gewollt = 0666U) {
#if defined(_WIN32)
  return gewollt;
#else
  const unsigned maske = umask(0);
  (void)umask(maske);
  return gewollt & ~maske;
#endif
}

// Gives an open file the owner and group of `info`, as far as the process
// may: as root both, otherwise a group it belongs to. 0 when both are as in
// `info`, or the errno that kept them from it. Windows keeps its own.
inline int besitzer_setzen(griff g, const dateiinfo& info) {
#if defined(_WIN32)
  (void)g;
  (void)info;
  return 0;
#else
  if (fchown(g, info.besitzer, info.gruppe) == 0) {
    return 0;
  }
  const int nr = errno;
  struct stat st {};
  (void)fchown(g, static_cast<uid_t>(-1), info.gruppe);
  if (fstat(g, &st) == 0 && st.st_uid == info.besitzer &&
      st.st_gid == info.gruppe) {
    return 0;
  }
  return nr;
#endif
}

// Sets the permission bits of an open file. 0 or errno; Windows keeps its
// own attributes.
inline int rechte_setzen(griff g, unsigned rechte) {
#if defined(_WIN32)
  (void)g;
  (void)rechte;
  return 0;
#else
  const mode_t modus = rechte;
  return fchmod(g, modus) == 0 ? 0 : errno;
#endif
}

// Brings the directory entry of `pfad` (just renamed) onto the disk. 0 or
// errno; Windows writes the move through already.
inline int eintrag_sichern(const char* pfad) {
#if defined(_WIN32)
  (void)pfad;
  return 0;
#else
  char ordner[pfad_max];
  const char* strich = std::strrchr(pfad, '/');
  std::size_t n = 1;
  if (strich == nullptr) {
    ordner[0] = '.';
  } else {
    n = strich == pfad ? 1 : static_cast<std::size_t>(strich - pfad);
    if (n >= sizeof ordner) {
      return ENAMETOOLONG;
    }
    std::memcpy(ordner, pfad, n);
  }
  ordner[n] = '\0';
  const int g = open(ordner, O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (g == -1) {
    return errno;
  }
  const int fehler = fsync(g) == 0 || errno == EINVAL ? 0 : errno;
  (void)close(g);
  return fehler;
#endif
}

// What a signal handler must undo before the process ends: a temporary file
// to remove and a terminal whose echo was turned off. Changed only with the
// signals held back (signale_halten), so the handler never sees half of it.
struct notfall_stand {
  char zwischen[pfad_max];
  volatile std::sig_atomic_t mit_zwischen;
  volatile griff zwischen_griff;
#if defined(_WIN32)
  HANDLE konsole;
  DWORD konsole_modus;
#else
  int terminal;
  struct termios terminal_vorher;
#endif
  volatile std::sig_atomic_t mit_terminal;
};
inline notfall_stand notfall{};
#if defined(_WIN32)
inline std::atomic<int> notfall_gehalten{0};
#endif

extern "C" inline void notfall_behandeln(int signal) {
#if defined(_WIN32)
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
#else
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
#endif
}

// A write beyond the file-size limit fails with EFBIG and is reported like
// any other, instead of ending the process by SIGXFSZ, unless the caller
// has caught that signal itself. Windows has no such limit.
inline void dateigrenze_als_fehler() {
#if !defined(_WIN32)
  struct sigaction vorher {};
  if (sigaction(SIGXFSZ, nullptr, &vorher) == 0 &&
      vorher.sa_handler == SIG_DFL) {
    (void)std::signal(SIGXFSZ, SIG_IGN);
  }
#endif
}

// Catches the signals that end a run from outside: SIGINT, SIGTERM, SIGHUP
// and SIGQUIT (Ctrl+C and Ctrl+Break on Windows). A signal that the caller
// ignores stays ignored.
inline void signale_abfangen() {
#if defined(_WIN32)
  for (const int s : {SIGINT, SIGTERM, SIGBREAK}) {
    (void)std::signal(s, notfall_behandeln);
  }
#else
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction vorher {};
    if (sigaction(s, nullptr, &vorher) == 0 && vorher.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction neu {};
    neu.sa_handler = notfall_behandeln;
    sigemptyset(&neu.sa_mask);
    for (const int t : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      sigaddset(&neu.sa_mask, t);
    }
    neu.sa_flags = SA_RESTART;
    (void)sigaction(s, &neu, nullptr);
  }
#endif
}

// Holds the caught signals back while it lives, so that the emergency state
// changes in one piece.
struct signale_halten {
  signale_halten(const signale_halten&) = delete;
  signale_halten& operator=(const signale_halten&) = delete;
#if defined(_WIN32)
  // Ctrl+C is handled on a thread of its own, which waits for the count to
  // drop to zero.
  signale_halten() { ++notfall_gehalten; }
  ~signale_halten() { --notfall_gehalten; }
#else
  signale_halten() {
    sigset_t menge;
    sigemptyset(&menge);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      sigaddset(&menge, s);
    }
    (void)sigprocmask(SIG_BLOCK, &menge, &vorher);
  }
  ~signale_halten() { (void)sigprocmask(SIG_SETMASK, &vorher, nullptr); }
  sigset_t vorher{};
#endif
};

// How many processors the process may run on; 1 when that is unknown.
inline unsigned prozessoren() {
#if defined(_WIN32)
  DWORD_PTR prozess = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &prozess, &system) == 0) {
    return 1;
  }
  unsigned n = 0;
  for (; prozess != 0; prozess &= prozess - 1) {
    ++n;
  }
  return n > 0 ? n : 1;
#elif defined(__linux__)
  cpu_set_t menge{};
  if (sched_getaffinity(0, sizeof menge, &menge) != 0) {
    return 1;
  }
  const int n = CPU_COUNT(&menge);
  return n > 0 ? static_cast<unsigned>(n) : 1;
#else
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned>(n) : 1;
#endif
}

// A second thread of the process, running `lauf(arg)`. On POSIX systems it
// starts with the caught signals held back and keeps them so: only the main
// thread runs the emergency handler, whose state signale_halten keeps whole
// there.
struct faden {
  void (*lauf)(void*) = nullptr;
  void* arg = nullptr;
#if defined(_WIN32)
  HANDLE h = nullptr;
#else
  pthread_t t{};
#endif
};

#if defined(_WIN32)
inline unsigned __stdcall faden_einstieg(void* f) {
  faden& d = *static_cast<faden*>(f);
  d.lauf(d.arg);
  return 0;
}
#else
extern "C" inline void* faden_einstieg(void* f) {
  faden& d = *static_cast<faden*>(f);
  d.lauf(d.arg);
  return nullptr;
}
#endif

// Starts the thread. False when the system gives none (then nothing runs).
inline bool faden_starten(faden& f, void (*lauf)(void*), void* arg) {
  f.lauf = lauf;
  f.arg = arg;
  const signale_halten halten;
#if defined(_WIN32)
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the CRT's own handle type
  f.h = reinterpret_cast<HANDLE>(
      _beginthreadex(nullptr, 0, faden_einstieg, &f, 0, nullptr));
  return f.h != nullptr;
#else
  return pthread_create(&f.t, nullptr, faden_einstieg, &f) == 0;
#endif
}

// Waits until a started thread has ended.
inline void faden_warten(faden& f) {
#if defined(_WIN32)
  (void)WaitForSingleObject(f.h, INFINITE);
  (void)CloseHandle(f.h);
#else
  (void)pthread_join(f.t, nullptr);
#endif
}

// Creates a new, empty temporary file beside `ziel` (the target's name with
// a suffix of its own) and records it for the signal handler. -1 on failure,
// with errno set.
inline griff zwischendatei_anlegen(const char* ziel) {
  constexpr char anhang[] = ".pwdkrypt-XXXXXX";
  // The last part of the name borrows at most as much of the target's as
  // leaves room for the suffix in a name of 255 bytes, the longest that the
  // file systems allow.
  constexpr std::size_t name_max = 255;
  const char* strich = std::strrchr(ziel, '/');
#if defined(_WIN32)
  const char* rueck = std::strrchr(ziel, '\\');
  if (rueck != nullptr && (strich == nullptr || rueck > strich)) {
    strich = rueck;
  }
#endif
  const std::size_t ordner =
      strich == nullptr ? 0 : static_cast<std::size_t>(strich - ziel) + 1;
  std::size_t n = std::strlen(ziel);
  if (n - ordner > name_max - (sizeof anhang - 1)) {
    n = ordner + name_max - (sizeof anhang - 1);
  }
  if (n + sizeof anhang > sizeof notfall.zwischen) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const signale_halten halten;
  std::memcpy(notfall.zwischen, ziel, n);
  std::memcpy(notfall.zwischen + n, anhang, sizeof anhang);
#if defined(_WIN32)
  char* frei = notfall.zwischen + n + sizeof anhang - 7;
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
#else
  const griff g = mkostemp(notfall.zwischen, O_CLOEXEC);
#endif
  if (g != -1) {
    notfall.zwischen_griff = g;
    notfall.mit_zwischen = 1;
  }
  return g;
}

// Closes the temporary file's handle; a signal then no longer closes it.
// 0 or errno.
inline int zwischendatei_schliessen(griff& g) {
  const signale_halten halten;
  const int fehler = schliessen(g);
  g = -1;
  notfall.zwischen_griff = -1;
  return fehler;
}

// Closes (if still open) and removes the temporary file.
inline void zwischendatei_entfernen(griff& g) {
  const signale_halten halten;
  if (g != -1) {
    (void)zwischendatei_schliessen(g);
  }
#if defined(_WIN32)
  (void)_unlink(notfall.zwischen);
#else
  (void)unlink(notfall.zwischen);
#endif
  notfall.mit_zwischen = 0;
}

// Moves the closed temporary file over the target, replacing a file of that
// name at once (on Windows too). 0 or errno; on failure the temporary file
// is still there.
inline int zwischendatei_umbenennen(const char* ziel) {
  const signale_halten halten;
#if defined(_WIN32)
  const int fehler =
      MoveFileExA(notfall.zwischen, ziel,
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
          ? 0
          : win_errno();
#else
  const int fehler = std::rename(notfall.zwischen, ziel) == 0 ? 0 : errno;
#endif
  if (fehler == 0) {
    notfall.mit_zwischen = 0;
  }
  return fehler;
}

// Result of asking for a password on the terminal.
enum class frage { gelesen, kein_terminal, fehler };

// Shows `aufforderung` on the terminal (/dev/tty; the console on Windows) and
// reads one line with the echo turned off, restoring the terminal's settings
// afterwards and on a signal. Keeps at most `platz` bytes of the line in
// `puffer`; `laenge` gets the length of the whole line, without its end.
inline frage passwort_fragen(const char* aufforderung, char* puffer,
                             std::size_t platz, std::size_t& laenge) {
  laenge = 0;
#if defined(_WIN32)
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
#else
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
#endif
}

}  // namespace plattform

#endif
