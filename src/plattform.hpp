// Everything the driver needs from the operating system, in one place. The
// driver writes its CR LF line ends itself, so every stream it uses is opened
// in binary mode and the bytes are the same on every platform.
#ifndef PWD_PLATTFORM_HPP
#define PWD_PLATTFORM_HPP

#include <array>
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

#endif
