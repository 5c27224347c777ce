// SPDX-License-Identifier: MIT
// Everything the programs need from the operating system, as declarations
// only: programme/posix/ and programme/windows/ implement them, one file per
// topic, and CMake builds the one folder that fits the target. The programs
// write their line ends themselves, so every stream they use is binary and
// the bytes are those the program chose on every platform.
#ifndef PWD_PLATTFORM_HPP
#define PWD_PLATTFORM_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace plattform {

// The few things of the system that this header must know, picked once:
// how the system ends a line of text on the console (the programs' help and
// diagnostics end theirs so), and what separates the parts of a path.
#if defined(_WIN32)
inline constexpr char zeilenende[] = "\r\n";
inline constexpr char pfadstriche[] = "/\\";
#else
inline constexpr char zeilenende[] = "\n";
inline constexpr char pfadstriche[] = "/";
#endif

// A file handle of the C runtime (a descriptor); -1 is none.
using griff = int;

// An errno value: what a call of the system failed with; 0 for none. The
// functions below that return one say "0 or errno".
using fehlernr = int;

// The longest path that the programs build (a temporary name, a link's
// target joined to its folder): more than any PATH_MAX of the systems they
// run on.
inline constexpr std::size_t pfad_max = 4200;

// --- Console and standard streams (konsole.cpp) ---------------------------

// Puts the given standard streams (0 to 2) into binary mode. False on
// failure; always true where streams have no text mode.
bool binaer(std::initializer_list<griff> kanaele);

// Which of standard input, output and error were open at start. One that
// was closed is held by /dev/null from then on, so that no file the program
// opens takes its number and receives what was meant for that stream; the
// program must not write to it. Windows gives a file no such number.
std::array<bool, 3> standardkanaele();

// Which descriptor of the process a path names, found by what it resolves
// to and not by its text: its symbolic links are followed (/dev/stdout,
// /dev/fd) until it names an entry N of the process's own folder of
// descriptors (/proc/self/fd, /dev/fd, however spelt: "/dev//stdout",
// "/dev/./fd/1"), whose link to the open file is not followed. N, which
// need not be open, or -1 for any other path. Windows has no such names.
griff deskriptor_von(const char* name);

bool ist_terminal(griff g);

// The value of the environment variable `name`, or null when it is not set.
const char* umgebung(const char* name);

// --- Paths, the same on every system (pfad.cpp) ----------------------------

// The last separator of `pfad` (one of pfadstriche); null when it has none.
const char* letzter_strich(const char* pfad);

// The folder part of `pfad` into `ordner`: "." for a bare name, the
// separator itself for a file in the root. 0 or ENAMETOOLONG.
fehlernr ordner_von(const char* pfad, char (&ordner)[pfad_max]);

// Whether the folder that would hold `pfad` exists: 0, or errno (ENOENT,
// ENOTDIR, ...).
fehlernr ordner_da(const char* pfad);

// The name of a temporary file beside `ziel`, into `platz`: `ziel` and the
// suffix ".pwdkrypt-XXXXXX", whose six X the caller replaces; the last part
// keeps at most as much of the target's name as leaves the whole within 255
// bytes, the longest name that the file systems allow. 0 or ENAMETOOLONG.
fehlernr zwischenname(const char* ziel, char (&platz)[pfad_max]);

// --- Files, reading, writing, sync, rename (dateien.cpp) ------------------

// What pwdkrypt needs to know of a file: its kind, size, permission bits,
// times of the last changes and identity (device and inode; volume and file
// index on Windows).
struct dateiinfo {
  bool da = false;
  bool regulaer = false;
  bool verzeichnis = false;
  bool rohr = false;     // a FIFO (a pipe, by a descriptor)
  bool verweis = false;  // by info_pfad: the name itself is a symbolic link
  std::uint64_t groesse = 0;
  std::int64_t zeit = 0;       // last modification, in ns since 1970
  std::int64_t aenderung = 0;  // last change of the file's status (ctime),
                               // in ns since 1970; 0 on Windows
  unsigned rechte = 0;
  std::uint64_t geraet = 0;
  std::uint64_t knoten = 0;
  bool knoten_bekannt = false;  // geraet and knoten are known
  std::uint64_t namen = 1;      // hard links: names of the file
  unsigned besitzer = 0;        // owner and group; 0 on Windows
  unsigned gruppe = 0;
};

inline bool dieselbe(const dateiinfo& a, const dateiinfo& b) {
  return a.knoten_bekannt && b.knoten_bekannt && a.geraet == b.geraet &&
         a.knoten == b.knoten;
}

// Creates or truncates the file `name` for reading and writing, in binary
// mode. Null on failure, with errno set; a directory of that name gives
// EISDIR everywhere (Windows itself only says EACCES).
std::FILE* datei_anlegen(const char* name);

// A write beyond the file-size limit fails with EFBIG and is reported like
// any other, instead of ending the process by SIGXFSZ, unless the caller
// has caught that signal itself. Windows has no such limit.
void dateigrenze_als_fehler();

// The file behind an open handle.
dateiinfo info_von(griff g);

// The file that a path names, links followed; da is false when there is
// none, with errno set (a path too long for the system gives ENAMETOOLONG
// everywhere, Windows itself says ENOENT). `verweis` tells whether the name
// itself is a symbolic link, even one that leads nowhere.
dateiinfo info_pfad(const char* name);

// The path that a rename must replace for `name`: the file that a chain of
// symbolic links ends in, which need not exist yet (a dangling link names
// the file to create, as a shell redirection would), or `name` itself. Null
// with errno set when the chain is too long (ELOOP) or a path too long.
const char* ersetzbarer_pfad(const char* name, char (&platz)[pfad_max]);

// Whether the caller may write the existing file `name`, as far as its
// rights and its file system tell, without opening it. 0 or errno.
fehlernr schreibbar(const char* name);

// Whether the handle is open for writing. Always true on Windows, whose
// handles of the C runtime do not say so.
bool zum_schreiben(griff g);

// Opens the file that `blick` (info_pfad) saw at `name`, for reading, or
// with `schreiben` for writing as it is (an existing file that is no
// regular one): where the name was no link then, a link in its place is
// not followed (ELOOP); unless `blick` saw a FIFO, the open waits for no
// other end of a FIFO and for no device (ENXIO for a FIFO without reader),
// and the handle blocks again once open. The caller compares info_von of
// the handle with `blick`. -1 on failure, with errno set; Windows has
// neither links here nor FIFOs, and opens as the C runtime does.
griff oeffnen_gesehen(const char* name, const dateiinfo& blick, bool schreiben);

// Opens a file for reading. -1 on failure, with errno set; a directory gives
// EISDIR everywhere.
griff oeffnen_lesen(const char* name);

// One call of the system's read or write, as it returns: the number of
// bytes (of a read 0 at the end), or -1 with errno set, EINTR too.
long long einmal_lesen(griff g, void* puffer, std::size_t n);
long long einmal_schreiben(griff g, const void* daten, std::size_t n);

// One read, again after a signal (ein_aus.cpp): the number of bytes (0 at
// the end), or -1 with errno set.
long long lesen(griff g, void* puffer, std::size_t n);

// Writes all n bytes (ein_aus.cpp). 0, or the errno of the write that
// failed.
fehlernr schreiben(griff g, const void* daten, std::size_t n);

// Brings what was written to the handle onto the disk. 0 or errno.
fehlernr sichern(griff g);

// Closes the handle. 0 or errno.
fehlernr schliessen(griff g);

// The permission bits a newly created file gets when it asks for
// `gewollt`: those less the umask.
unsigned neue_rechte(unsigned gewollt = 0666U);

// Gives an open file the owner and group of `info`, as far as the process
// may: as root both, otherwise a group it belongs to. 0 when both are as in
// `info`, or the errno that kept them from it. Windows keeps its own.
fehlernr besitzer_setzen(griff g, const dateiinfo& info);

// Sets the permission bits of an open file. 0 or errno; Windows keeps its
// own attributes.
fehlernr rechte_setzen(griff g, unsigned rechte);

// Brings the directory entry of `pfad` (just renamed) onto the disk. 0 or
// errno; Windows writes the move through already.
fehlernr eintrag_sichern(const char* pfad);

// Whether the caller owns the file of `info`. Always true on Windows, which
// gives a file no owner here.
bool eigene_datei(const dateiinfo& info);

// Whether the caller may create a file in the folder that holds `pfad`:
// write and search permission there, for the effective user, on a file
// system that may be written. 0 or errno (EACCES, EROFS, ...); Windows
// decides only when the file is created.
fehlernr ordner_beschreibbar(const char* pfad);

// Whether a rename may put another file in place of the existing file
// `ziel` at `pfad`: in a folder with the sticky bit only the owner of the
// file or of the folder, or root, may. 0 or EPERM; Windows has no such bit.
fehlernr ersetzen_erlaubt(const char* pfad, const dateiinfo& ziel);

// Takes an advisory lock on the whole file open as `g`, without waiting;
// a second process that asks for it meanwhile is refused. Closing `g`
// releases it. 0, EWOULDBLOCK while another process holds one, or 0 where
// the file system keeps no locks. Windows locks a byte far beyond any end
// of the file, so that readers are not held up.
fehlernr sperren(griff g);

// Called for each extended attribute that could not be copied: its name
// (null when the list itself could not be read) and why.
using verlust = void (*)(void* ziel, const char* name, fehlernr nr);

// Copies the extended attributes of the file `von`, and with them its ACLs,
// to the open file `nach`, reporting each that is lost. A file system
// without them has none to copy. Windows copies none: a new file there
// takes the ACL its folder hands down.
void attribute_kopieren(const char* von, griff nach, verlust melden,
                        void* ziel);

// --- Signals, the emergency state, the password prompt (notfall.cpp) ------
// What a signal handler must undo before the process ends is a temporary
// file to remove and a terminal whose echo was turned off. That state is
// the implementation's own and changes only with the signals held back.

// Catches the signals that end a run from outside: every one whose default
// action ends the process (SIGINT, SIGTERM, SIGHUP, SIGALRM, SIGUSR1, the
// real-time ones, ...) but SIGPIPE, SIGXFSZ and the faults of the program
// itself (Ctrl+C and Ctrl+Break on Windows). A signal that the caller
// ignores stays ignored.
void signale_abfangen();

// Holds the caught signals back while it lives, so that the emergency state
// changes in one piece. Only the main thread holds them; holds nest.
struct signale_halten {
  signale_halten();
  ~signale_halten();
  signale_halten(const signale_halten&) = delete;
  signale_halten& operator=(const signale_halten&) = delete;
};

// Creates a new, empty temporary file beside `ziel` (the target's name with
// a suffix of its own) and records it for the signal handler. -1 on failure,
// with errno set.
griff zwischendatei_anlegen(const char* ziel);

// Closes the temporary file's handle; a signal then no longer closes it.
// 0 or errno.
fehlernr zwischendatei_schliessen(griff& g);

// Closes (if still open) and removes the temporary file.
void zwischendatei_entfernen(griff& g);

// Moves the closed temporary file over the target, replacing a file of that
// name at once (on Windows too), but only while the name still holds the
// file of `vorher`, of its size, modification time, rights and owner, or
// none where
// `vorher` saw none: Linux swaps the two at once and swaps back what is
// not that file, so that not even a change in the moment before the move
// is lost; elsewhere, and on a file system that cannot swap, the move
// replaces whatever is there. 0, EEXIST when the name holds another file
// (which stays as it is), or errno; on failure the temporary file is
// still there.
fehlernr zwischendatei_umbenennen(const char* ziel, const dateiinfo& vorher);

// Result of asking for a password on the terminal.
enum class frage { gelesen, kein_terminal, fehler };

// Shows `aufforderung` on the terminal (/dev/tty; the console on Windows) and
// reads one line with the echo turned off, restoring the terminal's settings
// afterwards and on a signal. A stop (SIGTSTP) hands the terminal back as it
// was; after any stop the echo is off again before the next key is read.
// Keeps at most `platz` bytes of the line in `puffer`; `laenge` gets the
// length of the whole line, without its end.
frage passwort_fragen(const char* aufforderung, char* puffer, std::size_t platz,
                      std::size_t& laenge);

// --- Threads and processors (faeden.cpp) ----------------------------------

// How many processors the process may run on; 1 when that is unknown.
unsigned prozessoren();

// A second thread of the process, running `lauf(arg)`. On POSIX systems it
// starts with the caught signals held back and keeps them so: only the main
// thread runs the emergency handler, whose state signale_halten keeps whole
// there. `kennung` is the system's name of the thread.
struct faden {
  void (*lauf)(void*) = nullptr;
  void* arg = nullptr;
  std::uintptr_t kennung = 0;
};

// Starts the thread. False when the system gives none (then nothing runs).
bool faden_starten(faden& f, void (*lauf)(void*), void* arg);

// Waits until a started thread has ended.
void faden_warten(faden& f);

// --- Waiting for the other thread, and the clock (warten.cpp) -------------

// A lock and two conditions under it, for two threads that hand each other
// work: a thread that holds the lock waits on a condition, the lock given
// up while it sleeps, until the other thread wakes that condition (or the
// system wakes it for nothing: the caller checks again). The system's
// objects live in `platz`. No call of them fails on a lock used so; one
// that did would be a fault of the program, which it ends (abort).
struct riegel {
  riegel();
  ~riegel();
  riegel(const riegel&) = delete;
  riegel& operator=(const riegel&) = delete;

  void zu();   // takes the lock
  void auf();  // gives it back
  // With the lock held: sleeps until woken, then holds the lock again.
  void warten(std::size_t bedingung);
  void wecken(std::size_t bedingung);

  static constexpr std::size_t bedingungen = 2;
  alignas(16) std::array<unsigned char, 192> platz{};
};

// A clock that only moves forward, in nanoseconds from a start of its own.
std::int64_t uhr_ns();

}  // namespace plattform

#endif
