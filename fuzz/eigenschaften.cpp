// SPDX-License-Identifier: MIT
// Properties of the cipher, checked on any input; a broken one aborts. Used
// by the libFuzzer driver and by the replay of the saved corpus, both built
// on the test seam, which lets the properties compare the vector path with
// the portable one.
//
// Input: two bytes that choose the password length (0 to 300), the password
// (a zero byte in it stands for 0x80, so it keeps its length), then the text.
// The text's bytes also choose a stream position and the cuts of a stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "naht.hpp"
#include "pwd.hpp"

namespace {

void pruefe(bool gilt, const char* eigenschaft) {
  if (!gilt) {
    std::fprintf(stderr, "Eigenschaft verletzt: %s\n", eigenschaft);
    std::abort();
  }
}

constexpr std::size_t reserve = 16;

// The C-string form into a buffer filled with `fuell`, with room to spare.
std::string c_form(const std::string& passwort, const std::string& text,
                   char fuell, std::int32_t& r) {
  std::string aus(text.size() + 1 + reserve, fuell);
  r = pwd(passwort.c_str(), text.c_str(), aus.data());
  return aus;
}

// The text as a stream at a position taken from its last bytes, once in one
// call and once in pieces, cut where its first bytes say and applied last
// piece first through a laid key: both must give the same bytes, and the
// same as the stream's start under a position of 0 with that many bytes of
// text before it. Seven bytes keep the stream's end below 2^64, where its
// positions end.
void stuecke_pruefen(const std::string& passwort, const std::string& alles) {
  const std::size_t n = alles.size();
  std::uint64_t stelle = 0;
  for (std::size_t k = n - std::min<std::size_t>(n, 7); k < n; ++k) {
    stelle = (stelle << 8U) | static_cast<unsigned char>(alles[k]);
  }
  std::string ganz(n, '\x55');
  pruefe(pwd_bytes(passwort.data(), passwort.size(), stelle, alles.data(), n,
                   ganz.data()) == 0,
         "pwd_bytes nimmt gueltige Puffer an");

  const std::size_t l = std::max<std::size_t>(passwort.size(), 1);
  const std::size_t vorn = static_cast<unsigned>(stelle % l);
  const std::string laenger = std::string(vorn, '\x33') + alles;
  std::string ab_null(laenger.size(), '\0');
  pruefe(pwd(std::string_view(passwort), std::span<const char>(laenger),
             std::span<char>(ab_null)) &&
             ab_null.compare(vorn, n, ganz) == 0,
         "Stelle wirkt wie Text davor");

  std::vector<std::size_t> schnitte = {0, n};
  for (std::size_t k = 0; k + 1 < std::min<std::size_t>(n, 8); k += 2) {
    const std::size_t wert =
        static_cast<unsigned char>(alles[k]) |
        (std::size_t{static_cast<unsigned char>(alles[k + 1])} << 8U);
    schnitte.push_back(wert % (n + 1));
  }
  std::sort(schnitte.begin(), schnitte.end());
  pwd_schluessel key;
  pruefe(pwd_legen(key, passwort), "Schluessel wird gelegt");
  std::string stueckweise = alles;
  for (std::size_t k = schnitte.size() - 1; k > 0; --k) {
    const std::size_t von = schnitte[k - 1];
    const std::size_t laenge = schnitte[k] - von;
    pruefe(pwd_anwenden(
               key, std::span<const char>(stueckweise.data() + von, laenge),
               std::span<char>(stueckweise.data() + von, laenge), stelle + von),
           "Schluessel nimmt gueltige Puffer an");
  }
  pruefe(stueckweise == ganz, "Stuecke an ihrer Stelle gleich dem Ganzen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten,
                                      std::size_t groesse) {
  naht::zuruecksetzen(0);
  if (groesse < 2) {
    return 0;
  }
  const std::size_t wunsch = ((std::size_t{daten[0]} << 8U) | daten[1]) % 301;
  const std::string_view rest(reinterpret_cast<const char*>(daten) + 2,
                              groesse - 2);
  std::string passwort(rest.substr(0, wunsch));
  std::replace(passwort.begin(), passwort.end(), '\0', '\x80');
  const std::string alles(rest.substr(passwort.size()));
  const std::string text = alles.substr(0, alles.find('\0'));
  const std::size_t t = text.size();

  std::int32_t r = 0;
  std::int32_t r2 = 0;
  const std::string a = c_form(passwort, text, '\x55', r);
  const std::string b = c_form(passwort, text, '\xaa', r2);
  std::string binaer(alles.size(), '\x55');
  const bool ok = pwd(std::string_view(passwort), std::span<const char>(alles),
                      std::span<char>(binaer));

  if (passwort.size() > 255) {
    pruefe(r == -1 && r2 == -1, "zu langes Passwort gibt -1");
    pruefe(a == std::string(a.size(), '\x55'),
           "zu langes Passwort schreibt nichts");
    pruefe(!ok && binaer == std::string(alles.size(), '\x55'),
           "binaere Form weist zu langes Passwort ab");
    return 0;
  }

  pruefe(r == r2, "Ergebnis haengt nicht vom Puffer ab");
  pruefe(r == static_cast<std::int32_t>(std::strlen(a.c_str())),
         "Ergebnis ist die Stelle der ersten Null");
  pruefe(a[t] == '\0', "Null hinter dem Chiffrat");
  pruefe(a.compare(0, t + 1, b, 0, t + 1) == 0 &&
             a.compare(t + 1, reserve, std::string(reserve, '\x55')) == 0 &&
             b.compare(t + 1, reserve, std::string(reserve, '\xaa')) == 0,
         "genau T + 1 Bytes geschrieben");

  std::string selbst = text + '\0';
  pruefe(pwd(passwort.c_str(), selbst.data(), selbst.data()) == r &&
             selbst.compare(0, t + 1, a, 0, t + 1) == 0,
         "im selben Puffer wie in einen anderen");

  if (r == static_cast<std::int32_t>(t)) {
    std::int32_t r3 = 0;
    const std::string zurueck = c_form(passwort, a.substr(0, t), '\x55', r3);
    pruefe(
        r3 == static_cast<std::int32_t>(t) && zurueck.compare(0, t, text) == 0,
        "zweiter Aufruf gibt den Text zurueck");
  }

  pruefe(ok, "binaere Form nimmt gueltige Puffer an");
  pruefe(binaer.compare(0, t, a, 0, t) == 0, "binaere Form gleich der C-Form");
  std::string binaer_selbst = alles;
  std::string zurueck(alles.size(), '\0');
  pruefe(pwd(std::string_view(passwort), std::span<const char>(binaer_selbst),
             std::span<char>(binaer_selbst)) &&
             binaer_selbst == binaer &&
             pwd(std::string_view(passwort), std::span<const char>(binaer),
                 std::span<char>(zurueck)) &&
             zurueck == alles,
         "binaere Form: im selben Puffer und zurueck");
  stuecke_pruefen(passwort, alles);

  // The same bytes on the portable path as on the vector path, for both
  // forms and a stream position.
  naht::breit(false);
  std::int32_t r4 = 0;
  const std::string schlicht = c_form(passwort, text, '\x55', r4);
  std::string binaer_schlicht(alles.size(), '\x55');
  const bool ok_schlicht =
      pwd(std::string_view(passwort), std::span<const char>(alles),
          std::span<char>(binaer_schlicht));
  std::string an_stelle(alles.size(), '\0');
  std::string an_stelle_schlicht(alles.size(), '\0');
  const std::uint64_t stelle = t * 977U;
  (void)pwd(std::string_view(passwort), std::span<const char>(alles),
            std::span<char>(an_stelle_schlicht), stelle);
  naht::breit(true);
  (void)pwd(std::string_view(passwort), std::span<const char>(alles),
            std::span<char>(an_stelle), stelle);
  pruefe(r4 == r && schlicht == a && ok_schlicht && binaer_schlicht == binaer &&
             an_stelle_schlicht == an_stelle,
         "schlichter Weg gleich dem Vektorweg");
  return 0;
}
