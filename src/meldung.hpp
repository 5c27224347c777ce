// SPDX-License-Identifier: MIT
// The pieces of the programs' diagnostics: the German reason for an errno
// value, a number in decimal, and an argument shown without control bytes.
#ifndef PWD_MELDUNG_HPP
#define PWD_MELDUNG_HPP

#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <string_view>

namespace meldung {

// The German reason for an errno value.
inline std::string_view grund(int nr) {
  switch (nr) {
    case EACCES:
      return "Zugriff verweigert";
    case EPERM:
      return "Vorgang nicht erlaubt";
    case EISDIR:
      return "ist ein Verzeichnis";
    case ENOTDIR:
      return "ist kein Verzeichnis";
    case ENOENT:
      return "Datei oder Verzeichnis nicht gefunden";
    case ENOSPC:
      return "kein Platz mehr auf dem Datentraeger";
    case EROFS:
      return "Dateisystem nur lesbar";
    case EFBIG:
      return "Datei zu gross";
    case ENAMETOOLONG:
      return "Dateiname zu lang";
    case EMFILE:
    case ENFILE:
      return "zu viele offene Dateien";
    case EBADF:
      return "Datei nicht geoeffnet";
    case ENOMEM:
      return "kein Speicher";
    case EPIPE:
      return "Leitung unterbrochen";
    case EAGAIN:
      return "Ressource voruebergehend nicht verfuegbar";
    case EINVAL:
      return "ungueltiges Argument";
    default:
      return "Ein-/Ausgabefehler";
  }
}

// Decimal digits of a number, in a small buffer of their own.
struct zahl {
  explicit zahl(unsigned long long wert) {
    ende = std::to_chars(ziffern.data(), ziffern.data() + ziffern.size(), wert)
               .ptr;
  }
  [[nodiscard]] std::string_view text() const {
    return {ziffern.data(), static_cast<std::size_t>(ende - ziffern.data())};
  }
  std::array<char, 24> ziffern{};
  char* ende;
};

// An argument as it may be shown in a diagnostic: printable ASCII as it is,
// any other byte as \xHH, cut after `zeigbar` bytes, so that no control
// sequence of the argument reaches the terminal.
template <std::size_t zeigbar>
struct gezeigt_bis {
  explicit gezeigt_bis(std::string_view arg) {
    constexpr std::string_view hex = "0123456789abcdef";
    for (std::size_t i = 0; i < arg.size() && i < zeigbar; ++i) {
      const auto c = static_cast<unsigned char>(arg[i]);
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        platz[laenge++] = static_cast<char>(c);
      } else {
        platz[laenge++] = '\\';
        platz[laenge++] = 'x';
        platz[laenge++] = hex[c >> 4U];
        platz[laenge++] = hex[c & 0xFU];
      }
    }
    if (arg.size() > zeigbar) {
      for (const char c : std::string_view("...")) {
        platz[laenge++] = c;
      }
    }
  }
  [[nodiscard]] std::string_view text() const { return {platz.data(), laenge}; }
  std::array<char, (zeigbar * 4) + 3> platz{};
  std::size_t laenge = 0;
};

// The usual length for a command-line argument.
struct gezeigt : gezeigt_bis<64> {
  using gezeigt_bis::gezeigt_bis;
};

}  // namespace meldung

#endif
