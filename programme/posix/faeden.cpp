// SPDX-License-Identifier: MIT
// Threads and processors on POSIX systems.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cstring>

#include "plattform.hpp"

namespace plattform {

namespace {

static_assert(sizeof(pthread_t) <= sizeof(faden::kennung),
              "the thread's name fits in its record");

extern "C" void* faden_einstieg(void* f) {
  faden& d = *static_cast<faden*>(f);
  d.lauf(d.arg);
  return nullptr;
}

}  // namespace

// Linux tells the processors that the process may run on; elsewhere the
// count of those online stands for them.
#if defined(__linux__)
unsigned prozessoren() {
  cpu_set_t menge{};
  if (sched_getaffinity(0, sizeof menge, &menge) != 0) {
    return 1;
  }
  const int n = CPU_COUNT(&menge);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}
#else
unsigned prozessoren() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}
#endif

bool faden_starten(faden& f, void (*lauf)(void*), void* arg) {
  f.lauf = lauf;
  f.arg = arg;
  const signale_halten halten;
  pthread_t t{};
  if (pthread_create(&t, nullptr, faden_einstieg, &f) != 0) {
    return false;
  }
  std::memcpy(&f.kennung, &t, sizeof t);
  return true;
}

void faden_warten(faden& f) {
  pthread_t t{};
  std::memcpy(&t, &f.kennung, sizeof t);
  (void)pthread_join(t, nullptr);
}

}  // namespace plattform
