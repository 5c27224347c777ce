// SPDX-License-Identifier: MIT
// Files on Windows, through the C runtime's handles: opening, reading,
// writing, sync, the file identity that the system keeps apart, and locks.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "fenster.hpp"
#include "plattform.hpp"

namespace plattform {

namespace {

void knoten_von(HANDLE h, dateiinfo& info) {
  BY_HANDLE_FILE_INFORMATION b{};
  if (h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &b) != 0) {
    info.geraet = b.dwVolumeSerialNumber;
    info.knoten = (std::uint64_t{b.nFileIndexHigh} << 32U) | b.nFileIndexLow;
    info.knoten_bekannt = true;
    info.namen = b.nNumberOfLinks;
    // 100 ns steps since 1601.
    const std::int64_t schritte = static_cast<std::int64_t>(
        (std::uint64_t{b.ftLastWriteTime.dwHighDateTime} << 32U) |
        b.ftLastWriteTime.dwLowDateTime);
    info.zeit = (schritte - 116444736000000000LL) * 100;
  }
}

void art_von(const struct _stat64& st, dateiinfo& info) {
  info.da = true;
  info.regulaer = (st.st_mode & _S_IFMT) == _S_IFREG;
  info.verzeichnis = (st.st_mode & _S_IFMT) == _S_IFDIR;
  info.groesse = static_cast<std::uint64_t>(st.st_size);
  info.rechte = static_cast<unsigned>(st.st_mode) & 0777U;
}

// Whether the last part of `name` is a name that Windows gives a device in
// every folder: NUL, CON, PRN, AUX, COM1 to COM9 and LPT1 to LPT9, with
// any extension, and CONIN$ and CONOUT$. Such a target is written as it is.
bool geraetename(const char* name) {
  const char* strich = letzter_strich(name);
  std::string_view teil = strich != nullptr ? strich + 1 : name;
  if (strich == nullptr && teil.size() >= 2 && teil[1] == ':') {
    teil.remove_prefix(2);  // a drive's own folder: "C:NUL"
  }
  std::string_view stamm = teil.substr(0, teil.find_first_of(".:"));
  while (!stamm.empty() && stamm.back() == ' ') {
    stamm.remove_suffix(1);
  }
  char gross[8] = {};
  if (stamm.size() >= sizeof gross) {
    return false;
  }
  for (std::size_t i = 0; i < stamm.size(); ++i) {
    const char c = stamm[i];
    gross[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view g(gross, stamm.size());
  if (g == "CONIN$" || g == "CONOUT$") {
    return stamm.size() == teil.size();
  }
  if (g == "NUL" || g == "CON" || g == "PRN" || g == "AUX") {
    return true;
  }
  return g.size() == 4 &&
         (g.substr(0, 3) == "COM" || g.substr(0, 3) == "LPT") && g[3] >= '1' &&
         g[3] <= '9';
}

// Whether a path is longer than the calls of the system that take one in
// the ANSI code page accept (MAX_PATH, with its end): some of them, the
// C runtime's stat among them, say then only that it is not found.
bool zu_lang(const char* pfad) { return std::strlen(pfad) >= MAX_PATH; }

// ENAMETOOLONG for a part of the path longer than a name may be (255
// characters), which Windows reports as not found; else `nr`.
fehlernr wahrer_grund(const char* pfad, fehlernr nr) {
  std::size_t teil = 0;
  for (const char* c = pfad; *c != '\0'; ++c) {
    teil = *c == '/' || *c == '\\' ? 0 : teil + 1;
    if (teil > 255) {
      return nr == ENOENT ? ENAMETOOLONG : nr;
    }
  }
  return nr;
}

// A byte count for the CRT's read and write, which take an unsigned int: at
// most 1 GiB at a time. A template, as size_t is that same type on 32 bits.
template <typename T>
constexpr unsigned crt_anzahl(T n) {
  return static_cast<unsigned>(n < T{0x40000000U} ? n : T{0x40000000U});
}

}  // namespace

fehlernr win_errno() {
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

std::FILE* datei_anlegen(const char* name) {
  std::FILE* datei = std::fopen(name, "w+b");
  struct _stat64 info {};
  if (datei == nullptr && errno == EACCES && _stat64(name, &info) == 0 &&
      (info.st_mode & _S_IFDIR) != 0) {
    errno = EISDIR;
  }
  return datei;
}

// Windows has no file-size limit.
void dateigrenze_als_fehler() {}

dateiinfo info_von(griff g) {
  dateiinfo info;
  struct _stat64 st {};
  if (_fstat64(g, &st) == 0) {
    art_von(st, info);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the CRT's own handle type
    knoten_von(reinterpret_cast<HANDLE>(_get_osfhandle(g)), info);
  }
  return info;
}

dateiinfo info_pfad(const char* name) {
  dateiinfo info;
  if (geraetename(name)) {
    info.da = true;
    return info;
  }
  struct _stat64 st {};
  if (_stat64(name, &st) != 0) {
    if (zu_lang(name)) {
      // The C runtime opens what its stat does not find.
      const int g = _open(name, _O_RDONLY | _O_BINARY);
      if (g != -1) {
        info = info_von(g);
        (void)_close(g);
      } else if (errno != ENOENT) {
        errno = ENAMETOOLONG;
      }
    }
    errno = wahrer_grund(name, errno);
  } else {
    art_von(st, info);
    HANDLE h = CreateFileA(
        name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      knoten_von(h, info);
      CloseHandle(h);
    }
  }
  return info;
}

// A rename replaces the name itself: no symbolic links are followed.
const char* ersetzbarer_pfad(const char* name, char (&/*platz*/)[pfad_max]) {
  return name;
}

fehlernr schreibbar(const char* name) {
  // A read-only file refuses a move over it, whoever opens it.
  const DWORD merkmale = GetFileAttributesA(name);
  if (merkmale != INVALID_FILE_ATTRIBUTES &&
      (merkmale & FILE_ATTRIBUTE_READONLY) != 0) {
    return EACCES;
  }
  const int g = _open(name, _O_WRONLY | _O_BINARY);
  if (g == -1) {
    return errno;
  }
  (void)_close(g);
  return 0;
}

griff oeffnen_lesen(const char* name) {
  const griff g = _open(name, _O_RDONLY | _O_BINARY);
  if (g != -1) {
    return g;
  }
  const fehlernr nr = errno;
  if (nr == EACCES && info_pfad(name).verzeichnis) {
    errno = EISDIR;
  } else if (nr == ENOENT && ordner_da(name) == ENOTDIR) {
    errno = ENOTDIR;
  } else {
    errno = wahrer_grund(name, nr);
  }
  return -1;
}

bool zum_schreiben(griff /*g*/) { return true; }

griff oeffnen_gesehen(const char* name, const dateiinfo& /*blick*/,
                      bool schreiben) {
  if (!schreiben) {
    return oeffnen_lesen(name);
  }
  const griff g = _open(name, _O_WRONLY | _O_BINARY);
  if (g == -1 && errno == EBADF && geraetename(name)) {
    // A console's name in a process that has no console.
    errno = ENXIO;
  }
  return g;
}

long long einmal_lesen(griff g, void* puffer, std::size_t n) {
  return _read(g, puffer, crt_anzahl(n));
}

long long einmal_schreiben(griff g, const void* daten, std::size_t n) {
  const int r = _write(g, daten, crt_anzahl(n));
  // A pipe without reader reports an invalid argument on Windows.
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the CRT's own handle type
  if (r <= 0 && errno == EINVAL &&
      GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(g))) ==
          FILE_TYPE_PIPE) {
    errno = EPIPE;
  }
  return r;
}

fehlernr sichern(griff g) { return _commit(g) == 0 ? 0 : errno; }

fehlernr schliessen(griff g) { return _close(g) == 0 ? 0 : errno; }

// Windows has no umask.
unsigned neue_rechte(unsigned gewollt) { return gewollt; }

// Windows keeps its own owner, group and attributes.
fehlernr besitzer_setzen(griff /*g*/, const dateiinfo& /*info*/) { return 0; }

fehlernr rechte_setzen(griff /*g*/, unsigned /*rechte*/) { return 0; }

// MoveFileEx writes the move through already.
fehlernr eintrag_sichern(const char* /*pfad*/) { return 0; }

// Windows gives a file no owner here.
bool eigene_datei(const dateiinfo& /*info*/) { return true; }

// Windows decides by the folder's ACL when the file is created.
fehlernr ordner_beschreibbar(const char* /*pfad*/) { return 0; }

// Windows has no sticky bit; a rename there takes no path that is too
// long, nor the temporary file's.
fehlernr ersetzen_erlaubt(const char* pfad, const dateiinfo& /*ziel*/) {
  char zwischen[pfad_max];
  return zwischenname(pfad, zwischen) != 0 || zu_lang(pfad) || zu_lang(zwischen)
             ? ENAMETOOLONG
             : 0;
}

fehlernr sperren(griff g) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the CRT's own handle type
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(g));
  // One byte at the last offset that a lock can name, far beyond the data:
  // a lock of Windows keeps every other handle from the bytes it covers.
  OVERLAPPED stelle{};
  stelle.Offset = 0xFFFFFFFEU;
  stelle.OffsetHigh = 0x7FFFFFFFU;
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                 0, &stelle) != 0) {
    return 0;
  }
  return GetLastError() == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : 0;
}

// A new file on Windows takes the ACL that its folder hands down; the
// attributes and streams of the old one are not carried over.
void attribute_kopieren(const char* /*von*/, griff /*nach*/, verlust /*melden*/,
                        void* /*ziel*/) {}

}  // namespace plattform
