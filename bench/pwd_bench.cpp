// SPDX-License-Identifier: MIT
// Speed of the cipher: the test driver's workload against a plain reference
// loop, the binary-safe form and a laid key against memcpy of the same size,
// and a stream in pieces against one call on the whole.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pwd.hpp"

namespace {

// The driver's workload has a text of 255 bytes and a password source of
// 255 bytes; what a call costs depends on those lengths only, not on the
// bytes, so any Latin-1 text of the same lengths stands in for them.
constexpr std::size_t text_laenge = 255;

constexpr std::array<char, text_laenge + 1> wiederholt(std::string_view satz) {
  std::array<char, text_laenge + 1> text{};
  for (std::size_t i = 0; i < text_laenge; ++i) {
    text[i] = satz[i % satz.size()];
  }
  return text;
}

constexpr std::array<char, text_laenge + 1> beispiel = wiederholt(
    "Wer die schmale Stra\xdf"
    "e hinaufgeht, sieht Tulpen. ");
constexpr std::array<char, text_laenge + 1> quell = wiederholt(
    "Gr\xfc\xdf"
    "e aus dem s\xfc"
    "dlichen Tal, wo die B\xe4"
    "che flie\xdf"
    "en. ");
const char* const beispieltext = beispiel.data();
const char* const quelle = quell.data();

// The reference: the algorithm's steps as they read, with the runtime's
// string functions and a modulo per byte. Kept here only, to measure by.
int32_t referenz(const char* passwort, const char* text, char* aus) {
  static const std::array<unsigned char, 4> masken = {0x05, 0x0E, 0x13, 0x18};
  const std::size_t l = std::strlen(passwort);
  const std::size_t t = std::strlen(text);
  if (l == 0) {
    std::memmove(aus, text, t + 1);
    return static_cast<int32_t>(std::strlen(aus));
  }
  const std::size_t n = l <= 2 ? 1 : 1 + (157 * l + 71) % 251 % (l - 1);
  const std::size_t m = l - n;
  auto* umkehr = static_cast<char*>(std::calloc(l + 1, 1));
  auto* kopf = static_cast<char*>(std::calloc(n + 1, 1));
  auto* schwanz = static_cast<char*>(std::calloc(m + 1, 1));
  if (umkehr == nullptr || kopf == nullptr || schwanz == nullptr) {
    std::free(umkehr);
    std::free(kopf);
    std::free(schwanz);
    return -1;
  }
  std::strcpy(umkehr, passwort);
  std::reverse(umkehr, umkehr + l);
  std::strncpy(kopf, passwort, n);
  if (l > 2) {
    std::reverse(kopf, kopf + n);
  }
  if (m > 0) {
    std::strncpy(schwanz, umkehr, m);
  }
  std::strcpy(umkehr, kopf);
  std::strcat(umkehr, schwanz);
  std::free(kopf);
  std::free(schwanz);
  for (std::size_t i = 0; i < t; ++i) {
    const auto s = static_cast<unsigned char>(umkehr[i % l]) & 3U;
    aus[i] = static_cast<char>(static_cast<unsigned char>(text[i]) ^ masken[s]);
  }
  aus[t] = '\0';
  std::free(umkehr);
  return static_cast<int32_t>(std::strlen(aus));
}

// The driver's first phase: the sample text under every prefix of the
// source, 255 calls.
template <auto routine>
void treiber(benchmark::State& state) {
  std::array<char, 256> passwort{};
  std::array<char, 256> aus{};
  for (auto _ : state) {
    passwort.fill('\0');
    for (std::size_t i = 1; i <= text_laenge; ++i) {
      std::memcpy(passwort.data(), quelle, i);
      benchmark::DoNotOptimize(
          routine(passwort.data(), beispieltext, aus.data()));
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text_laenge * text_laenge));
}

int32_t c_form(const char* p, const char* t, char* a) { return pwd(p, t, a); }

void treiber_pwd(benchmark::State& state) { treiber<c_form>(state); }
void treiber_referenz(benchmark::State& state) { treiber<referenz>(state); }

// Source and target of n bytes in one allocation, both 64-byte aligned and
// a fixed distance apart: whole pages and half a page more, so that the two
// never share the low twelve bits of their addresses. Every routine measured
// at a size gets the same layout. It matters: glibc's memcpy takes many
// times as long for some relative offsets (a target 16 bytes off the
// source's alignment, for one), and a ratio taken in such a layout says
// nothing about the cipher.
struct puffer {
  explicit puffer(std::size_t n)
      : abstand(((n + 4095) / 4096) * 4096 + 2048), platz(abstand + n + 64) {
    const auto adresse = reinterpret_cast<std::uintptr_t>(platz.data());
    ein = platz.data() + ((64 - adresse % 64) % 64);
    aus = ein + abstand;
    for (std::size_t i = 0; i < n; ++i) {
      ein[i] = beispieltext[i % text_laenge];
    }
    std::memset(aus, 0, n);
  }
  std::size_t abstand;
  std::vector<char> platz;
  char* ein = nullptr;
  char* aus = nullptr;
};

// The password of a benchmark: the first range(1) bytes of the source.
std::string_view passwort_von(const benchmark::State& state) {
  return {quelle, static_cast<std::size_t>(state.range(1))};
}

// The binary-safe form, key schedule included, into another buffer or in
// place.
template <bool im_puffer>
void binaer_form(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  puffer p(n);
  char* const ziel = im_puffer ? p.ein : p.aus;
  const std::string_view passwort = passwort_von(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(pwd(passwort, std::span<const char>(p.ein, n),
                                 std::span<char>(ziel, n)));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void binaer(benchmark::State& state) { binaer_form<false>(state); }
void binaer_im_puffer(benchmark::State& state) { binaer_form<true>(state); }

// Lays the key of the benchmark's password; false, with the benchmark
// marked as failed, when it cannot be laid.
bool gelegt(benchmark::State& state, pwd_schluessel& key) {
  if (pwd_legen(key, passwort_von(state))) {
    return true;
  }
  state.SkipWithError("Schluessel nicht gelegt");
  return false;
}

// A key laid once, applied to n bytes at position 0, into another buffer or
// in place.
template <bool im_puffer>
void schluessel_form(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  puffer p(n);
  char* const ziel = im_puffer ? p.ein : p.aus;
  pwd_schluessel key;
  if (!gelegt(state, key)) {
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(pwd_anwenden(key, std::span<const char>(p.ein, n),
                                          std::span<char>(ziel, n)));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A laid key applied to n bytes as a stream in pieces of range(2) bytes,
// each at its position, into another buffer or in place. A piece cannot
// know that more follow: into another buffer it stores through the caches,
// where one call on 64 MiB stores past them. In place, as a stream is
// changed block by block in its buffer, both sides store alike.
template <bool im_puffer>
void schluessel_stuecke_form(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto stueck = static_cast<std::size_t>(state.range(2));
  puffer p(n);
  char* const ziel = im_puffer ? p.ein : p.aus;
  pwd_schluessel key;
  if (!gelegt(state, key)) {
    return;
  }
  for (auto _ : state) {
    for (std::size_t von = 0; von < n; von += stueck) {
      const std::size_t k = std::min(stueck, n - von);
      benchmark::DoNotOptimize(
          pwd_anwenden(key, std::span<const char>(p.ein + von, k),
                       std::span<char>(ziel + von, k), von));
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void schluessel(benchmark::State& state) { schluessel_form<false>(state); }
void schluessel_im_puffer(benchmark::State& state) {
  schluessel_form<true>(state);
}
void schluessel_stuecke(benchmark::State& state) {
  schluessel_stuecke_form<false>(state);
}
void schluessel_stuecke_im_puffer(benchmark::State& state) {
  schluessel_stuecke_form<true>(state);
}

void kopie(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  puffer p(n);
  for (auto _ : state) {
    std::memcpy(p.aus, p.ein, n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

constexpr int64_t klein = 255;
constexpr int64_t mittel = 16 << 10;
constexpr int64_t gross = 64 << 20;
constexpr int64_t kurz = 13;   // a password of a few words
constexpr int64_t lang = 255;  // the longest password
constexpr int64_t seite = 4 << 10;

BENCHMARK(treiber_pwd);
BENCHMARK(treiber_referenz);
BENCHMARK(binaer)
    ->Args({klein, lang})
    ->Args({mittel, kurz})
    ->Args({mittel, lang})
    ->Args({gross, lang});
BENCHMARK(binaer_im_puffer)->Args({klein, lang})->Args({mittel, lang});
BENCHMARK(schluessel)
    ->Args({klein, lang})
    ->Args({mittel, kurz})
    ->Args({mittel, lang})
    ->Args({gross, lang});
BENCHMARK(schluessel_im_puffer)->Args({gross, lang});
BENCHMARK(schluessel_stuecke)->Args({gross, lang, seite});
BENCHMARK(schluessel_stuecke_im_puffer)->Args({gross, lang, seite});
BENCHMARK(kopie)->Arg(klein)->Arg(mittel)->Arg(gross);

// The reference must give the routine's bytes, or the comparison is void.
bool gleich() {
  std::array<char, 256> passwort{};
  std::array<char, 256> a{};
  std::array<char, 256> b{};
  for (std::size_t i = 1; i <= text_laenge; ++i) {
    std::memcpy(passwort.data(), quelle, i);
    if (pwd(passwort.data(), beispieltext, a.data()) !=
            referenz(passwort.data(), beispieltext, b.data()) ||
        a != b) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gleich()) {
    std::fputs("pwd_bench: Referenz und pwd weichen ab\n", stderr);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
