// Everything the driver needs from the operating system, in one place. The
// driver writes its CR LF line ends itself, so every stream it uses is opened
// in binary mode and the bytes are the same on every platform.
#ifndef PWD_PLATTFORM_HPP
#define PWD_PLATTFORM_HPP

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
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

#endif
