// SPDX-License-Identifier: MIT
// Times whole programs started in turn: every round starts each program
// once, in the order given, with its standard output thrown away, and waits
// for it. After 20 rounds that are not counted, it prints each program's
// median wall time and its ratio to the last program's. Programs started in
// turn share the phases of the machine, which moves their ratio less than
// timing one program many times and then the other.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

#include "meldung.hpp"

namespace {

constexpr int vorlauf = 20;

constexpr const char* hilfe =
    "Aufruf: abwechselnd RUNDEN PROGRAMM...\n"
    "Startet die Programme RUNDEN Mal abwechselnd, ohne Argumente und mit\n"
    "verworfener Standardausgabe, nach 20 ungezaehlten Runden, und zeigt\n"
    "fuer jedes den Median der Laufzeit in Mikrosekunden und das Verhaeltnis\n"
    "zum letzten Programm.\n";

// Starts `programm` once and waits for it: its wall time in microseconds,
// or a negative value after a message.
double einmal(const char* programm,
              const posix_spawn_file_actions_t& umleitung) {
  char* argv[] = {const_cast<char*>(programm), nullptr};
  const auto anfang = std::chrono::steady_clock::now();
  pid_t kind = 0;
  const int fehler =
      posix_spawn(&kind, programm, &umleitung, nullptr, argv, environ);
  if (fehler != 0) {
    const std::string_view g = meldung::grund(fehler);
    (void)std::fprintf(stderr,
                       "abwechselnd: %s kann nicht gestartet werden: %.*s\n",
                       programm, static_cast<int>(g.size()), g.data());
    return -1;
  }
  int status = 0;
  while (waitpid(kind, &status, 0) == -1) {
    if (errno != EINTR) {
      const std::string_view g = meldung::grund(errno);
      (void)std::fprintf(stderr,
                         "abwechselnd: Warten auf %s gescheitert: %.*s\n",
                         programm, static_cast<int>(g.size()), g.data());
      return -1;
    }
  }
  const auto ende = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    (void)std::fprintf(stderr, "abwechselnd: %s endete nicht mit Status 0\n",
                       programm);
    return -1;
  }
  return std::chrono::duration<double, std::micro>(ende - anfang).count();
}

double median(std::vector<double>& werte) {
  const auto mitte =
      werte.begin() + static_cast<std::ptrdiff_t>(werte.size() / 2);
  std::nth_element(werte.begin(), mitte, werte.end());
  return *mitte;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--hilfe" ||
                    std::string_view(argv[1]) == "-h")) {
    (void)std::fputs(hilfe, stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }
  int runden = 0;
  const std::string_view zahl = argc > 1 ? argv[1] : "";
  const auto [rest, fehler] =
      std::from_chars(zahl.data(), zahl.data() + zahl.size(), runden);
  if (argc < 3 || fehler != std::errc{} || rest != zahl.data() + zahl.size() ||
      runden < 1) {
    (void)std::fputs(
        "abwechselnd: RUNDEN (eine Zahl ab 1) und mindestens ein "
        "PROGRAMM erwartet\n",
        stderr);
    (void)std::fputs(hilfe, stderr);
    return 2;
  }
  const int anzahl = argc - 2;
  posix_spawn_file_actions_t umleitung;
  if (posix_spawn_file_actions_init(&umleitung) != 0 ||
      posix_spawn_file_actions_addopen(&umleitung, STDOUT_FILENO, "/dev/null",
                                       O_WRONLY, 0) != 0) {
    (void)std::fputs("abwechselnd: kein Speicher\n", stderr);
    return 1;
  }
  std::vector<std::vector<double>> zeiten(static_cast<std::size_t>(anzahl));
  bool gut = true;
  for (int runde = -vorlauf; runde < runden && gut; ++runde) {
    for (int i = 0; i < anzahl && gut; ++i) {
      const double t = einmal(argv[2 + i], umleitung);
      gut = t >= 0;
      if (gut && runde >= 0) {
        zeiten[static_cast<std::size_t>(i)].push_back(t);
      }
    }
  }
  posix_spawn_file_actions_destroy(&umleitung);
  if (!gut) {
    return 1;
  }
  std::vector<double> mediane(zeiten.size());
  std::transform(zeiten.begin(), zeiten.end(), mediane.begin(), median);
  for (int i = 0; i < anzahl; ++i) {
    const double m = mediane[static_cast<std::size_t>(i)];
    (void)std::printf("%10.1f us  %6.3f  %s\n", m, m / mediane.back(),
                      argv[2 + i]);
  }
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
