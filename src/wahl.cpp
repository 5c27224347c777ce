// SPDX-License-Identifier: MIT
// The one place that picks the path of the key schedule and of the
// transform: the vector path where it was built and the processor has it,
// else the portable one. A WebAssembly build with SIMD128 takes its vector
// transform always. A test build can keep the portable path and learn
// which path ran.
#include <cstddef>

#include "umsetzen.hpp"

#if defined(PWD_MIT_AVX2) && defined(_MSC_VER)
#include <immintrin.h>
#include <intrin.h>
#elif defined(PWD_MIT_AVX2)
#include <cpuid.h>
#endif

#if defined(PWD_FEHLER_NAHT)
#include "naht_haken.hpp"
#endif

namespace pwd_innen {

namespace {

#if defined(PWD_MIT_AVX2)
// Three of the four registers of the processor's answer to a question
// (leaf) and its sub-question; the fourth is not needed.
struct antwort {
  unsigned eax, ebx, ecx;
};

antwort cpuid(unsigned leaf, unsigned sub) noexcept {
#if defined(_MSC_VER)
  int info[4] = {};
  __cpuidex(info, static_cast<int>(leaf), static_cast<int>(sub));
  return {static_cast<unsigned>(info[0]), static_cast<unsigned>(info[1]),
          static_cast<unsigned>(info[2])};
#else
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  __cpuid_count(leaf, sub, a, b, c, d);
  static_cast<void>(d);
  return {a, b, c};
#endif
}

// The register states the operating system saves and restores. XGETBV
// faults where the system has not enabled them (no OSXSAVE), so it is asked
// only after that check, and volatile: the compiler may not move it ahead.
unsigned long long xcr0() noexcept {
#if defined(_MSC_VER)
  return _xgetbv(0);
#else
  unsigned lo = 0;
  unsigned hi = 0;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (static_cast<unsigned long long>(hi) << 32U) | lo;
#endif
}

// Whether the processor and the operating system let programs use AVX2. Three
// questions to the processor, no more: under a hypervisor each one leaves
// the virtual machine, and the compiler's own feature probe asks a dozen at
// the start of every program that links it (the row "three questions to
// the processor" of docs/messungen.md).
bool avx2_da() noexcept {
  if (cpuid(0, 0).eax < 7) {
    return false;
  }
  const unsigned ecx = cpuid(1, 0).ecx;
  const bool osxsave = (ecx & (1U << 27U)) != 0;
  const bool avx = (ecx & (1U << 28U)) != 0;
  if (!osxsave || !avx || (xcr0() & 6U) != 6U) {
    return false;
  }
  return (cpuid(7, 0).ebx & (1U << 5U)) != 0;
}

// Asked once, when the library is loaded. A call that comes before that
// takes the portable path, which gives the same bytes.
const bool avx2 = avx2_da();

bool breit() {
#if defined(PWD_FEHLER_NAHT)
  if (!pwd_naht_breit()) {
    return false;
  }
#endif
  return avx2;
}
#endif

#if defined(PWD_MIT_SIMD128)
// WebAssembly: a module with SIMD128 runs only where the engine has it, so
// its vector path is always there; a test build can still switch it off.
bool simd128() {
#if defined(PWD_FEHLER_NAHT)
  return pwd_naht_breit();
#else
  return true;
#endif
}
#endif

// Tells a test build which way a step takes.
void melden([[maybe_unused]] weg w) {
#if defined(PWD_FEHLER_NAHT)
  pwd_naht_weg(w);
#endif
}

}  // namespace

unsigned char* legen(unsigned char* platz, const char* von, std::size_t l,
                     std::size_t versatz, bool rueckwaerts,
                     std::size_t bis) noexcept {
#if defined(PWD_MIT_AVX2)
  if (breit()) {
    return legen_avx2(platz, von, l, versatz, rueckwaerts, bis);
  }
#endif
  melden(weg::legen_schlicht);
  return legen_schlicht(platz, von, l, versatz, rueckwaerts, bis);
}

void umsetzen(const unsigned char* muster, std::size_t l, std::size_t start,
              const char* ein, char* aus, std::size_t t) noexcept {
#if defined(PWD_MIT_AVX2)
  if (breit()) {
    melden(weg::umsetzen_breit);
    umsetzen_avx2(muster, l, start, ein, aus, t);
    return;
  }
#endif
#if defined(PWD_MIT_SIMD128)
  if (simd128()) {
    melden(weg::umsetzen_breit);
    umsetzen_simd128(muster, l, start, ein, aus, t);
    return;
  }
#endif
  melden(weg::umsetzen_schlicht);
  umsetzen_schlicht(muster, l, start, ein, aus, t);
}

}  // namespace pwd_innen
