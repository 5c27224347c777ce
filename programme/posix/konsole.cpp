// SPDX-License-Identifier: MIT
// Console and standard streams on POSIX systems, whose streams have no text
// mode.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "plattform.hpp"

namespace plattform {

bool binaer(std::initializer_list<griff> /*kanaele*/) { return true; }

std::array<bool, 3> standardkanaele() {
  std::array<bool, 3> offen{true, true, true};
  for (griff g = 0; g < 3; ++g) {
    if (fcntl(g, F_GETFD) == -1) {
      // The lowest free number, which is this one: the ones below are open.
      offen[static_cast<std::size_t>(g)] = false;
      (void)open("/dev/null", g == 0 ? O_RDONLY : O_WRONLY);
    }
  }
  return offen;
}

namespace {

// Whether `ordner` is the process's own folder of descriptors, by the path
// it resolves to.
bool deskriptor_ordner(const char* ordner) {
  char echt[pfad_max];
  if (realpath(ordner, echt) == nullptr) {
    return false;
  }
  for (const char* name :
       {"/proc/self/fd", "/proc/thread-self/fd", "/dev/fd"}) {
    char bezug[pfad_max];
    if (realpath(name, bezug) != nullptr && std::strcmp(echt, bezug) == 0) {
      return true;
    }
  }
  return false;
}

// The number that a name of that folder spells (decimal digits, no leading
// zero, as the system itself names them), or -1.
griff nummer(const char* teil) {
  if (teil[0] < '0' || teil[0] > '9' || (teil[0] == '0' && teil[1] != '\0')) {
    return -1;
  }
  long n = 0;
  for (const char* c = teil; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || n > 99999999) {
      return -1;
    }
    n = (n * 10) + (*c - '0');
  }
  return static_cast<griff>(n);
}

// The descriptor that `pfad` names as an entry of that folder, or -1.
griff eintrag(const char* pfad) {
  const char* strich = std::strrchr(pfad, '/');
  const griff n = nummer(strich == nullptr ? pfad : strich + 1);
  if (n == -1) {
    return -1;
  }
  char ordner[pfad_max] = ".";
  if (strich != nullptr) {
    const std::size_t k =
        strich == pfad ? 1 : static_cast<std::size_t>(strich - pfad);
    std::memcpy(ordner, pfad, k);
    ordner[k] = '\0';
  }
  return deskriptor_ordner(ordner) ? n : -1;
}

}  // namespace

griff deskriptor_von(const char* name) {
  char pfad[pfad_max];
  const std::size_t laenge = std::strlen(name);
  if (laenge >= sizeof pfad) {
    return -1;
  }
  std::memcpy(pfad, name, laenge + 1);
  // As many links as the kernel follows in one path.
  for (int tiefe = 0; tiefe < 40; ++tiefe) {
    if (const griff n = eintrag(pfad); n != -1) {
      return n;
    }
    struct stat st {};
    if (lstat(pfad, &st) != 0 || !S_ISLNK(st.st_mode)) {
      return -1;
    }
    char ziel[pfad_max];
    const ssize_t z = readlink(pfad, ziel, sizeof ziel - 1);
    if (z < 0) {
      return -1;
    }
    ziel[z] = '\0';
    // A relative target counts from the folder of the link.
    const char* strich = std::strrchr(pfad, '/');
    const std::size_t vorn = ziel[0] == '/' || strich == nullptr
                                 ? 0
                                 : static_cast<std::size_t>(strich - pfad) + 1;
    if (vorn + static_cast<std::size_t>(z) >= sizeof pfad) {
      return -1;
    }
    std::memcpy(pfad + vorn, ziel, static_cast<std::size_t>(z) + 1);
  }
  return -1;
}

bool ist_terminal(griff g) { return isatty(g) == 1; }

const char* umgebung(const char* name) {
  return std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
}

}  // namespace plattform
