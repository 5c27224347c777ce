// SPDX-License-Identifier: MIT
// Threads and processors on Windows.
#include <process.h>

#include "fenster.hpp"
#include "plattform.hpp"

namespace plattform {

namespace {

unsigned __stdcall faden_einstieg(void* f) {
  faden& d = *static_cast<faden*>(f);
  d.lauf(d.arg);
  return 0;
}

}  // namespace

unsigned prozessoren() {
  DWORD_PTR prozess = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &prozess, &system) == 0) {
    return 1;
  }
  unsigned n = 0;
  // Each step clears the lowest set bit, so n counts the processors this process may run on: 1011
  // becomes 1010, 1000, 0 and gives 3.
  for (; prozess != 0; prozess &= prozess - 1) {
    ++n;
  }
  return n > 0 ? n : 1;
}

bool faden_starten(faden& f, void (*lauf)(void*), void* arg) {
  f.lauf = lauf;
  f.arg = arg;
  const signale_halten halten;
  // The new thread reads lauf and arg through &f, so both are set first and f must stay in place.
  f.kennung = _beginthreadex(nullptr, 0, faden_einstieg, &f, 0, nullptr);
  return f.kennung != 0;
}

// Only after a successful faden_starten, and once: the handle is closed here but kennung keeps its
// old value.
void faden_warten(faden& f) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the CRT's own handle type
  const auto h = reinterpret_cast<HANDLE>(f.kennung);
  (void)WaitForSingleObject(h, INFINITE);
  (void)CloseHandle(h);
}

}  // namespace plattform
