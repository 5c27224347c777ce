// SPDX-License-Identifier: MIT
// The pieces of the programs' diagnostics: the German reason for an errno
// value, a number in decimal, and an argument shown without control bytes.
#ifndef PWD_MELDUNG_HPP
#define PWD_MELDUNG_HPP

#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string_view>

namespace meldung {

// The German reason for the common errno values; null for the others.
inline const char* deutscher_grund(int nr) {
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
#if defined(EDQUOT)
    case EDQUOT:
      return "Kontingent des Datentraegers ueberschritten";
#endif
    case EROFS:
      return "Dateisystem nur lesbar";
    case EFBIG:
      return "Datei zu gross";
    case ENAMETOOLONG:
      return "Dateiname zu lang";
    case ELOOP:
      return "zu viele Ebenen symbolischer Verweise";
    case EMFILE:
      return "zu viele offene Dateien im Prozess";
    case ENFILE:
      return "zu viele offene Dateien im System";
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
    case EIO:
      return "Ein-/Ausgabefehler";
    case EBUSY:
      return "Geraet oder Ressource belegt";
    case ENXIO:
      return "kein solches Geraet oder keine solche Adresse";
    case ENODEV:
      return "kein solches Geraet";
    case ETXTBSY:
      return "Programmdatei wird gerade ausgefuehrt";
    case EINTR:
      return "unterbrochen";
    case EEXIST:
      return "Datei existiert bereits";
    case EXDEV:
      return "Verweis ueber Dateisysteme hinweg";
    case ESPIPE:
      return "nicht positionierbar";
    case EOVERFLOW:
      return "Wert zu gross fuer den Datentyp";
    default:
      return nullptr;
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

// Text built in a buffer of fixed size; what does not fit is cut off.
template <std::size_t groesse>
struct text_bis {
  void dazu(std::string_view s) {
    const std::size_t n =
        s.size() < platz.size() - laenge ? s.size() : platz.size() - laenge;
    std::memcpy(platz.data() + laenge, s.data(), n);
    laenge += n;
  }
  [[nodiscard]] std::string_view text() const { return {platz.data(), laenge}; }
  std::array<char, groesse> platz{};
  std::size_t laenge = 0;
};

// The reason for an errno value: the German text for the common ones, the
// system's own text with the number for the rest, so that no reason is
// ever a wrong one.
struct grund : text_bis<256> {
  explicit grund(int nr) {
    if (const char* deutsch = deutscher_grund(nr)) {
      dazu(deutsch);
      return;
    }
    const char* system = std::strerror(nr);  // NOLINT(concurrency-mt-unsafe)
    dazu(system != nullptr ? system : "unbekannter Fehler");
    dazu(" (Fehler ");
    const zahl z(static_cast<unsigned long long>(nr < 0 ? -nr : nr));
    dazu(nr < 0 ? "-" : "");
    dazu(z.text());
    dazu(")");
  }
  // A part of a message, for the whole expression that names it.
  // NOLINTNEXTLINE(google-explicit-constructor,hicpp-explicit-conversions)
  operator std::string_view() const { return text(); }
};

// An argument as it may be shown in a diagnostic: printable ASCII as it is,
// any other byte as \xHH, cut after `zeigbar` bytes, so that no control
// sequence of the argument reaches the terminal. With `zeichensatz`, a
// character of the locale's encoding (LC_CTYPE) that is printable there
// stays as it is too, when it lies whole within those bytes; only invalid,
// cut or control bytes are escaped. A backslash is escaped too, so that no
// name looks like an escaped one, unless `strich` says that it separates
// the parts of a path (on Windows), where it is shown as it is.
template <std::size_t zeigbar, bool zeichensatz = false, bool strich = false>
struct gezeigt_bis {
  explicit gezeigt_bis(std::string_view arg) {
    constexpr std::string_view hex = "0123456789abcdef";
    const std::size_t n = arg.size() < zeigbar ? arg.size() : zeigbar;
    for (std::size_t i = 0; i < n;) {
      const auto c = static_cast<unsigned char>(arg[i]);
      if (c >= 0x20 && c < 0x7F && (c != '\\' || strich)) {
        platz[laenge++] = static_cast<char>(c);
        ++i;
        continue;
      }
      if constexpr (zeichensatz) {
        wchar_t w = 0;
        std::mbstate_t zustand{};
        const std::size_t k =
            c < 0x80 ? 0 : std::mbrtowc(&w, arg.data() + i, n - i, &zustand);
        if (k >= 1 && k <= n - i &&
            std::iswprint(static_cast<std::wint_t>(w)) != 0) {
          std::memcpy(platz.data() + laenge, arg.data() + i, k);
          laenge += k;
          i += k;
          continue;
        }
      }
      platz[laenge++] = '\\';
      platz[laenge++] = 'x';
      platz[laenge++] = hex[c >> 4U];
      platz[laenge++] = hex[c & 0xFU];
      ++i;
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
