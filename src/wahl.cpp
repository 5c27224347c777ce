// SPDX-License-Identifier: MIT
// The one place that picks the transform's path: the vector path where it
// was built and the processor has it, else the portable one. A test build
// can keep the portable path and learn which path ran.
#include <cstddef>

#include "umsetzen.hpp"

#if defined(PWD_MIT_AVX2) && defined(_MSC_VER)
#include <immintrin.h>
#include <intrin.h>
#endif

#if defined(PWD_FEHLER_NAHT)
// False keeps the transform on its portable path.
bool pwd_naht_breit();
// Told the path of every transform: true for the vector path.
void pwd_naht_pfad(bool breit);
#endif

namespace pwd_innen {

namespace {

#if defined(PWD_MIT_AVX2)
// Whether the processor and the operating system let programs use AVX2.
bool avx2_da() noexcept {
#if defined(_MSC_VER)
  int info[4] = {};
  __cpuid(info, 0);
  if (info[0] < 7) {
    return false;
  }
  __cpuid(info, 1);
  const bool osxsave = (info[2] & (1 << 27)) != 0;
  const bool avx = (info[2] & (1 << 28)) != 0;
  if (!osxsave || !avx || (_xgetbv(0) & 6U) != 6U) {
    return false;
  }
  __cpuidex(info, 7, 0);
  return (info[1] & (1 << 5)) != 0;
#else
  __builtin_cpu_init();
  return static_cast<bool>(__builtin_cpu_supports("avx2"));
#endif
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

// Tells a test build which path a transform takes.
void melden([[maybe_unused]] bool vektor) {
#if defined(PWD_FEHLER_NAHT)
  pwd_naht_pfad(vektor);
#endif
}

}  // namespace

void umsetzen(const unsigned char* muster, std::size_t l, std::size_t start,
              const char* ein, char* aus, std::size_t t) {
#if defined(PWD_MIT_AVX2)
  if (t >= block_laenge && breit()) {
    melden(true);
    umsetzen_avx2(muster, l, start, ein, aus, t);
    return;
  }
#endif
  melden(false);
  umsetzen_schlicht(muster, l, start, ein, aus, t);
}

}  // namespace pwd_innen
