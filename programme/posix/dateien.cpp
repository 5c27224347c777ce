// SPDX-License-Identifier: MIT
// Files on POSIX systems: opening, reading, writing, sync, owner and rights,
// the path that a rename replaces and what it may replace, locks and
// extended attributes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "plattform.hpp"

namespace plattform {

namespace {

void art_von(const struct stat& st, dateiinfo& info) {
  info.da = true;
  info.regulaer = S_ISREG(st.st_mode);
  info.verzeichnis = S_ISDIR(st.st_mode);
  info.rohr = S_ISFIFO(st.st_mode);
  info.groesse = static_cast<std::uint64_t>(st.st_size);
  info.zeit = (static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000) +
              st.st_mtim.tv_nsec;
  info.aenderung = (static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000) +
                   st.st_ctim.tv_nsec;
  info.rechte = static_cast<unsigned>(st.st_mode) & 07777U;
  info.geraet = static_cast<std::uint64_t>(st.st_dev);
  info.knoten = static_cast<std::uint64_t>(st.st_ino);
  info.knoten_bekannt = true;
  info.namen = static_cast<std::uint64_t>(st.st_nlink);
  info.besitzer = static_cast<unsigned>(st.st_uid);
  info.gruppe = static_cast<unsigned>(st.st_gid);
}

}  // namespace

std::FILE* datei_anlegen(const char* name) { return std::fopen(name, "w+b"); }

void dateigrenze_als_fehler() {
  struct sigaction vorher {};
  // The null action only reads the disposition, so a handler set by the caller stays. Once the
  // signal is ignored, the write itself returns EFBIG.
  if (sigaction(SIGXFSZ, nullptr, &vorher) == 0 &&
      vorher.sa_handler == SIG_DFL) {
    (void)std::signal(SIGXFSZ, SIG_IGN);
  }
}

dateiinfo info_von(griff g) {
  // If fstat fails, the defaults stand: da is false, and so is kennung, so dieselbe matches this
  // record with nothing.
  dateiinfo info;
  struct stat st {};
  if (fstat(g, &st) == 0) {
    art_von(st, info);
  }
  return info;
}

dateiinfo info_pfad(const char* name) {
  dateiinfo info;
  struct stat st {};
  const bool verweis = lstat(name, &st) == 0 && S_ISLNK(st.st_mode);
  if (stat(name, &st) == 0) {
    art_von(st, info);
  }
  info.verweis = verweis;
  return info;
}

const char* ersetzbarer_pfad(const char* name, char (&platz)[pfad_max]) {
  struct stat st {};
  // A name that is no link, or does not exist, comes back as the caller's own pointer; platz is
  // then untouched.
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
    // readlink writes no terminator, so one byte is kept free for it.
    const ssize_t laenge = readlink(platz, ziel, sizeof ziel - 1);
    if (laenge < 0) {
      // EINVAL means that the path is no link, ENOENT that nothing is there; either way it is the
      // name to replace.
      return errno == EINVAL || errno == ENOENT ? platz : nullptr;
    }
    const auto z = static_cast<std::size_t>(laenge);
    ziel[z] = '\0';
    // A relative target counts from the folder of the link.
    const char* strich = std::strrchr(platz, '/');
    // For the link "a/b/l" to "../c", ordner is 4 and the path becomes "a/b/../c"; an absolute
    // target overwrites from 0.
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
}

fehlernr schreibbar(const char* name) {
  return faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

bool zum_schreiben(griff g) {
  const int art = fcntl(g, F_GETFL);
  return art == -1 || (art & O_ACCMODE) != O_RDONLY;
}

griff oeffnen_gesehen(const char* name, const dateiinfo& blick,
                      bool schreiben) {
  const int warten = blick.rohr ? 0 : O_NONBLOCK;
  const griff g =
      open(name, (schreiben ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY |
                     warten | (blick.verweis ? 0 : O_NOFOLLOW));
  if (g == -1 || warten == 0) {
    return g;
  }
  const int art = fcntl(g, F_GETFL);
  if (art == -1 || fcntl(g, F_SETFL, art & ~O_NONBLOCK) == -1) {
    const fehlernr nr = errno;
    (void)close(g);
    errno = nr;
    return -1;
  }
  return g;
}

griff oeffnen_lesen(const char* name) {
  const griff g = open(name, O_RDONLY | O_CLOEXEC);
  // POSIX lets a directory be opened for reading, so the kind is checked on the open handle, which
  // cannot be swapped meanwhile as a path could.
  if (g != -1 && info_von(g).verzeichnis) {
    (void)close(g);
    // Set after the close, which may change errno itself.
    errno = EISDIR;
    return -1;
  }
  return g;
}

long long einmal_lesen(griff g, void* puffer, std::size_t n) {
  return read(g, puffer, n);
}

long long einmal_schreiben(griff g, const void* daten, std::size_t n) {
  return write(g, daten, n);
}

fehlernr sichern(griff g) { return fsync(g) == 0 ? 0 : errno; }

fehlernr schliessen(griff g) {
  // After EINTR the close counts as done: a second try could hit a descriptor that another thread
  // has just been given.
  return close(g) == 0 || errno == EINTR ? 0 : errno;
}

unsigned neue_rechte(unsigned gewollt) {
  // The umask can only be read by setting it, so it is zero until the next call restores it. With
  // a mask of 022, 0666 gives 0644.
  const unsigned maske = umask(0);
  (void)umask(maske);
  return gewollt & ~maske;
}

fehlernr besitzer_setzen(griff g, const dateiinfo& info) {
  if (fchown(g, info.besitzer, info.gruppe) == 0) {
    return 0;
  }
  const fehlernr nr = errno;
  struct stat st {};
  (void)fchown(g, static_cast<uid_t>(-1), info.gruppe);
  if (fstat(g, &st) == 0 && st.st_uid == info.besitzer &&
      st.st_gid == info.gruppe) {
    return 0;
  }
  return nr;
}

fehlernr rechte_setzen(griff g, unsigned rechte) {
  const mode_t modus = rechte;
  return fchmod(g, modus) == 0 ? 0 : errno;
}

fehlernr eintrag_sichern(const char* pfad) {
  char ordner[pfad_max];
  if (const fehlernr nr = ordner_von(pfad, ordner)) {
    return nr;
  }
  const int g = open(ordner, O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (g == -1) {
    return errno;
  }
  const int fehler = fsync(g) == 0 || errno == EINVAL ? 0 : errno;
  (void)close(g);
  return fehler;
}

bool eigene_datei(const dateiinfo& info) { return info.besitzer == geteuid(); }

fehlernr ordner_beschreibbar(const char* pfad) {
  char ordner[pfad_max];
  if (const fehlernr nr = ordner_von(pfad, ordner)) {
    return nr;
  }
  return faccessat(AT_FDCWD, ordner, W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

fehlernr ersetzen_erlaubt(const char* pfad, const dateiinfo& ziel) {
  char ordner[pfad_max];
  if (const fehlernr nr = ordner_von(pfad, ordner)) {
    return nr;
  }
  struct stat st {};
  const uid_t ich = geteuid();
  if (!ziel.da || ich == 0 || ich == ziel.besitzer || stat(ordner, &st) != 0 ||
      (st.st_mode & S_ISVTX) == 0 || ich == st.st_uid) {
    return 0;
  }
  return EPERM;
}

fehlernr sperren(griff g) {
  if (flock(g, LOCK_EX | LOCK_NB) == 0) {
    return 0;
  }
  // EWOULDBLOCK is EAGAIN on every system this builds for.
  return errno == EWOULDBLOCK ? EWOULDBLOCK : 0;
}

void attribute_kopieren(const char* von, griff nach, verlust melden,
                        void* ziel) {
  // The largest list and value that Linux gives (XATTR_LIST_MAX and
  // XATTR_SIZE_MAX); only the main thread copies.
  static char liste[65536];
  static char wert[65536];
  const ssize_t n = listxattr(von, liste, sizeof liste);
  if (n < 0) {
    if (errno != ENOTSUP) {
      melden(ziel, nullptr, errno);
    }
    return;
  }
  // The list holds names end to end, each with its terminator: after "user.a" i goes from 0 to 7.
  // It advances before the copy, so a failed attribute is passed over.
  for (ssize_t i = 0; i < n;) {
    const char* name = liste + i;
    i += static_cast<ssize_t>(std::strlen(name)) + 1;
    const ssize_t w = getxattr(von, name, wert, sizeof wert);
    // The test for w comes first, so a failed read is never written and errno still belongs to the
    // call that failed.
    if (w < 0 ||
        fsetxattr(nach, name, wert, static_cast<std::size_t>(w), 0) != 0) {
      melden(ziel, name, errno);
    }
  }
}

}  // namespace plattform
