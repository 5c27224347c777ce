// SPDX-License-Identifier: MIT
// Preloaded into pwdtest, this makes the close of a regular file report a
// failure once the file has really been closed: PWD_SCHLIESSFEHLER names the
// errno, EIO or EPERM. The C library's own close inside fclose cannot be
// reached from outside, so the failure is laid over fclose itself. The
// program closes one regular file, pwdtest.txt.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int fclose(std::FILE* datei) {
  using schliessen_t = int (*)(std::FILE*);
  static const auto echt =
      reinterpret_cast<schliessen_t>(dlsym(RTLD_NEXT, "fclose"));
  struct stat info {};
  const bool gewoehnlich =
      fstat(fileno(datei), &info) == 0 && S_ISREG(info.st_mode);
  const int ergebnis = echt(datei);
  const char* nr = std::getenv("PWD_SCHLIESSFEHLER");
  if (ergebnis != 0 || !gewoehnlich || nr == nullptr) {
    return ergebnis;
  }
  errno = std::string_view(nr) == "EPERM" ? EPERM : EIO;
  return EOF;
}
