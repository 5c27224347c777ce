// SPDX-License-Identifier: MIT
// The lock of two threads and the clock on Windows: a slim reader/writer
// lock with two condition variables, and the performance counter.
#include <new>

#include "fenster.hpp"
#include "plattform.hpp"

namespace plattform {

namespace {

// What `platz` holds: the lock, then one condition variable per condition.
struct objekte {
  SRWLOCK m;
  CONDITION_VARIABLE c[riegel::bedingungen];
};

static_assert(sizeof(objekte) <= sizeof(riegel::platz) &&
                  alignof(objekte) <= alignof(riegel),
              "the lock and its conditions fit in a riegel");

objekte& von(riegel& r) {
  return *std::launder(reinterpret_cast<objekte*>(r.platz.data()));
}

}  // namespace

riegel::riegel() {
  objekte& o = *new (platz.data()) objekte;
  InitializeSRWLock(&o.m);
  for (CONDITION_VARIABLE& c : o.c) {
    InitializeConditionVariable(&c);
  }
}

// A slim lock and its conditions hold nothing of the system's to release.
riegel::~riegel() = default;

void riegel::zu() { AcquireSRWLockExclusive(&von(*this).m); }

void riegel::auf() { ReleaseSRWLockExclusive(&von(*this).m); }

void riegel::warten(std::size_t bedingung) {
  objekte& o = von(*this);
  (void)SleepConditionVariableSRW(&o.c[bedingung], &o.m, INFINITE, 0);
}

void riegel::wecken(std::size_t bedingung) {
  WakeConditionVariable(&von(*this).c[bedingung]);
}

std::int64_t uhr_ns() {
  LARGE_INTEGER takt{};
  LARGE_INTEGER stand{};
  (void)QueryPerformanceFrequency(&takt);
  (void)QueryPerformanceCounter(&stand);
  constexpr std::int64_t milliarde = 1000000000;
  const std::int64_t f = takt.QuadPart;
  const std::int64_t n = stand.QuadPart;
  return n / f * milliarde + n % f * milliarde / f;
}

}  // namespace plattform
