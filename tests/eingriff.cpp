// SPDX-License-Identifier: MIT
// Preloaded into pwdkrypt or pwdtest, this lays faults over the calls that a
// run makes, each chosen by a variable of the environment (with none set,
// every call passes through unchanged):
//   PWD_KURZ=N            every write passes at most N bytes, as a kernel
//                         may accept fewer than offered;
//   PWD_SCHLIESSEN=E      the close of a temporary output file (its name
//                         holds ".pwdkrypt-") reports EIO or EINTR, once
//                         the file is really closed, as Linux closes it;
//   PWD_ORDNER=E          opening a directory (O_DIRECTORY) fails with
//                         EACCES or EIO;
//   PWD_ROHRFEHLER=K      the K-th write to a pipe other than standard
//                         error fails with EIO; the ones after it would
//                         pass again, so a program that went on would be
//                         seen;
//   PWD_UHR=MS            the monotonic clock stands still and moves on by
//                         MS milliseconds at each reading, so that the times
//                         a run measures are the same on any machine and
//                         may be longer than the run;
//   PWD_SCHLIESSFEHLER=E  fclose of a regular file reports EIO or EPERM once
//                         the file is really closed. The C library's own
//                         close inside fclose cannot be reached from
//                         outside, so the failure is laid over fclose; the
//                         one regular file that pwdtest closes is
//                         pwdtest.txt.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

template <typename T>
T echt(const char* name) {
  return reinterpret_cast<T>(dlsym(RTLD_NEXT, name));
}

// The errno that a variable names, or 0.
int fehler_aus(const char* variable) {
  const char* wert = std::getenv(variable);
  if (wert == nullptr) {
    return 0;
  }
  const std::string_view w(wert);
  return w == "EINTR"    ? EINTR
         : w == "EACCES" ? EACCES
         : w == "EPERM"  ? EPERM
                         : EIO;
}

std::atomic<long> rohr_schreiben{0};

bool ist_zwischendatei(int g) {
  char pfad[64];
  char ziel[4200];
  const int n = std::snprintf(pfad, sizeof pfad, "/proc/self/fd/%d", g);
  if (n <= 0) {
    return false;
  }
  const ssize_t l = readlink(pfad, ziel, sizeof ziel - 1);
  if (l <= 0) {
    return false;
  }
  ziel[l] = '\0';
  return std::strstr(ziel, ".pwdkrypt-") != nullptr;
}

int oeffnen(const char* name, int flags, mode_t modus, const char* wer) {
  using oeffnen_t = int (*)(const char*, int, ...);
  static const auto o = echt<oeffnen_t>("open");
  static const auto o64 = echt<oeffnen_t>("open64");
  if ((flags & O_DIRECTORY) != 0) {
    if (const int e = fehler_aus("PWD_ORDNER")) {
      errno = e;
      return -1;
    }
  }
  return (std::string_view(wer) == "open64" ? o64 : o)(name, flags, modus);
}

}  // namespace

extern "C" ssize_t write(int g, const void* daten, size_t n) {
  using schreiben_t = ssize_t (*)(int, const void*, size_t);
  static const auto w = echt<schreiben_t>("write");
  if (const char* kurz = std::getenv("PWD_KURZ")) {
    const size_t k = std::strtoul(kurz, nullptr, 10);
    if (k > 0 && n > k) {
      n = k;
    }
  }
  if (const char* ab = std::getenv("PWD_ROHRFEHLER")) {
    struct stat info {};
    if (g != 2 && fstat(g, &info) == 0 && S_ISFIFO(info.st_mode) &&
        ++rohr_schreiben == std::strtol(ab, nullptr, 10)) {
      errno = EIO;
      return -1;
    }
  }
  return w(g, daten, n);
}

extern "C" int close(int g) {
  using schliessen_t = int (*)(int);
  static const auto c = echt<schliessen_t>("close");
  const int e = fehler_aus("PWD_SCHLIESSEN");
  const bool treffen = e != 0 && ist_zwischendatei(g);
  const int r = c(g);
  if (r != 0 || !treffen) {
    return r;
  }
  errno = e;
  return -1;
}

extern "C" int open(const char* name, int flags, ...) {
  mode_t modus = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list a;
    va_start(a, flags);
    modus = va_arg(a, mode_t);
    va_end(a);
  }
  return oeffnen(name, flags, modus, "open");
}

extern "C" int open64(const char* name, int flags, ...) {
  mode_t modus = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list a;
    va_start(a, flags);
    modus = va_arg(a, mode_t);
    va_end(a);
  }
  return oeffnen(name, flags, modus, "open64");
}

extern "C" int fclose(std::FILE* datei) {
  using schliessen_t = int (*)(std::FILE*);
  static const auto c = echt<schliessen_t>("fclose");
  struct stat info {};
  const bool gewoehnlich =
      fstat(fileno(datei), &info) == 0 && S_ISREG(info.st_mode);
  const int r = c(datei);
  const int e = fehler_aus("PWD_SCHLIESSFEHLER");
  if (r != 0 || !gewoehnlich || e == 0) {
    return r;
  }
  errno = e;
  return EOF;
}

extern "C" int clock_gettime(clockid_t uhr, struct timespec* zeit) {
  using uhr_t = int (*)(clockid_t, struct timespec*);
  static const auto c = echt<uhr_t>("clock_gettime");
  static std::atomic<long long> stand{0};
  const char* schritt = std::getenv("PWD_UHR");
  if (schritt == nullptr || uhr != CLOCK_MONOTONIC) {
    return c(uhr, zeit);
  }
  constexpr long long milliarde = 1000000000;
  const long long ns = stand += std::strtoll(schritt, nullptr, 10) * 1000000;
  zeit->tv_sec = static_cast<time_t>(ns / milliarde);
  zeit->tv_nsec = static_cast<long>(ns % milliarde);
  return 0;
}
