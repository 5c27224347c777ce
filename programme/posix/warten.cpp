// SPDX-License-Identifier: MIT
// The lock of two threads and the clock on POSIX systems: a mutex and two
// condition variables of the threads library, and CLOCK_MONOTONIC.
#include <pthread.h>

#include <cstdlib>
#include <ctime>
#include <new>

#include "plattform.hpp"

namespace plattform {

namespace {

// What `platz` holds: the mutex, then one condition variable per
// condition.
struct objekte {
  pthread_mutex_t m;
  pthread_cond_t c[riegel::bedingungen];
};

static_assert(sizeof(objekte) <= sizeof(riegel::platz) &&
                  alignof(objekte) <= alignof(riegel),
              "the mutex and its conditions fit in a riegel");

objekte& von(riegel& r) {
  return *std::launder(reinterpret_cast<objekte*>(r.platz.data()));
}

void sicher(int ergebnis) {
  if (ergebnis != 0) {
    std::abort();
  }
}

}  // namespace

riegel::riegel() {
  objekte& o = *new (platz.data()) objekte;
  sicher(pthread_mutex_init(&o.m, nullptr));
  // Each by its address: the type is the library's to look into.
  for (pthread_cond_t* c = o.c; c != o.c + bedingungen; ++c) {
    sicher(pthread_cond_init(c, nullptr));
  }
}

riegel::~riegel() {
  objekte& o = von(*this);
  for (pthread_cond_t* c = o.c; c != o.c + bedingungen; ++c) {
    (void)pthread_cond_destroy(c);
  }
  (void)pthread_mutex_destroy(&o.m);
}

void riegel::zu() { sicher(pthread_mutex_lock(&von(*this).m)); }

void riegel::auf() { sicher(pthread_mutex_unlock(&von(*this).m)); }

void riegel::warten(std::size_t bedingung) {
  objekte& o = von(*this);
  sicher(pthread_cond_wait(&o.c[bedingung], &o.m));
}

void riegel::wecken(std::size_t bedingung) {
  sicher(pthread_cond_signal(&von(*this).c[bedingung]));
}

std::int64_t uhr_ns() {
  timespec t{};
  (void)clock_gettime(CLOCK_MONOTONIC, &t);
  const std::int64_t sekunden = t.tv_sec;
  return sekunden * 1000000000 + t.tv_nsec;
}

}  // namespace plattform
