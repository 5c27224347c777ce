// SPDX-License-Identifier: MIT
// A row of objects whose number is known only at run time, on the C
// library's heap: what pwdkrypt keeps per file of its command line, without
// the C++ runtime's operator new.
#ifndef PWD_FELD_HPP
#define PWD_FELD_HPP

#include <cstddef>
#include <cstdlib>
#include <type_traits>

namespace krypt {

// Room for up to `platz` objects of a type that needs no constructor to
// come into being and no destructor to go (a pointer, an aggregate of
// such), filled from the front; freed with the feld.
template <typename T>
struct feld {
  static_assert(std::is_trivially_copyable_v<T> &&
                    std::is_trivially_destructible_v<T>,
                "a feld holds objects that calloc can give and free take");

  feld() = default;
  feld(const feld&) = delete;
  feld& operator=(const feld&) = delete;
  ~feld() { std::free(daten); }

  // Room for n objects, none of them taken yet. False when the heap has
  // none to give.
  bool anlegen(std::size_t n) {
    std::free(daten);
    daten = static_cast<T*>(std::calloc(n > 0 ? n : 1, sizeof(T)));
    platz = daten != nullptr ? n : 0;
    anzahl = 0;
    return daten != nullptr;
  }

  // Takes the next object; there is room for it, as the caller knows.
  void dazu(const T& wert) {
    if (anzahl == platz) {
      std::abort();
    }
    daten[anzahl++] = wert;
  }

  [[nodiscard]] std::size_t size() const { return anzahl; }
  [[nodiscard]] bool empty() const { return anzahl == 0; }
  T& operator[](std::size_t i) { return daten[i]; }
  const T& operator[](std::size_t i) const { return daten[i]; }
  T* begin() { return daten; }
  T* end() { return daten + anzahl; }
  const T* begin() const { return daten; }
  const T* end() const { return daten + anzahl; }

  T* daten = nullptr;
  std::size_t platz = 0;
  std::size_t anzahl = 0;
};

}  // namespace krypt

#endif
