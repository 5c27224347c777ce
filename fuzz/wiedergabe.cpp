// SPDX-License-Identifier: MIT
// Replays saved fuzz inputs through the same property checks, with any
// compiler: every argument is a file or a folder of files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten,
                                      std::size_t groesse);

namespace {

bool abspielen(const std::filesystem::path& pfad) {
  std::ifstream datei(pfad, std::ios::binary);
  if (!datei) {
    std::fprintf(stderr, "wiedergabe: %s nicht lesbar\n",
                 pfad.string().c_str());
    return false;
  }
  const std::vector<char> inhalt((std::istreambuf_iterator<char>(datei)),
                                 std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(inhalt.data()),
                         inhalt.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t anzahl = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path pfad(argv[i]);
    std::error_code fehler;
    if (std::filesystem::is_directory(pfad, fehler)) {
      for (const auto& eintrag : std::filesystem::directory_iterator(pfad)) {
        if (eintrag.is_regular_file()) {
          if (!abspielen(eintrag.path())) {
            return 1;
          }
          ++anzahl;
        }
      }
    } else if (!abspielen(pfad)) {
      return 1;
    } else {
      ++anzahl;
    }
  }
  std::printf("wiedergabe: %zu Eingaben geprueft\n", anzahl);
  return anzahl > 0 ? 0 : 1;
}
