# SPDX-License-Identifier: MIT
"""End-to-end tests of the pwdkrypt program.

Every case runs the real program in a fresh temporary directory and compares
its exit status, standard output, standard error and every file of the
directory afterwards byte for byte with what the reference model
(referenz.py) says they must be.

    krypt_ende.py --programm PWDKRYPT --version X.Y.Z
                  [--vor "COMMAND ..."] [--windows] [--vergleich NATIV]

--vor puts a command before every run (an emulator); --windows leaves out,
with the reason, the cases that a Windows program cannot be given;
--vergleich runs every case with a second program as well (the native build
beside a cross build) and requires the same bytes from both. Random data
comes from the seed in PWD_SEED, or a new one that is printed.
"""

import argparse
import dataclasses
import errno
import fcntl
import hashlib
import os
import random
import re
import resource
import select
import shlex
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import termios
import textwrap
import threading
import time
import grp
import pwd as benutzer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import referenz as ref  # noqa: E402
import tabelle  # noqa: E402
from aufrufe import programm_pid, wartet_im_aufruf  # noqa: E402

MIB = 1 << 20
BLOCK_GROESSE = 128 << 10  # what pwdkrypt reads and writes at a time
SAAT = int(os.environ.get("PWD_SEED") or random.SystemRandom().randrange(1 << 32))
ZUFALL = random.Random(SAAT)

NUR_POSIX_BYTES = "Windows uebergibt die Umgebung als UTF-16-Text"
NUR_POSIX_VOLL = "Windows hat kein /dev/full"
NUR_POSIX_FRAGE = "Wine gibt einem Programm ohne Terminal als Standardeingabe keine Konsole"
NUR_POSIX_TTY = "Wine setzt eigene Steuersequenzen in die Ausgabe auf einem Terminal"
NUR_POSIX_SIGNAL = "Wine gibt SIGINT nicht weiter und endet bei SIGTERM und SIGHUP sofort"
NUR_POSIX_PIPE = ("Windows hat kein SIGPIPE: pwdkrypt endet dort mit Status 1 und "
                  "'Leitung unterbrochen'")
NUR_POSIX_GERAET = "Windows hat kein /dev/null"
NUR_POSIX_RECHTE = "Wine laeuft nur als Eigentuemer seines Praefixes"
NUR_POSIX_VERWEIS = "unter Wine sieht ein Windows-Programm einen symbolischen Verweis als Datei"
NUR_POSIX_STRACE = "strace verfolgt kein Windows-Programm"
NUR_POSIX_GRENZE = "Windows kennt keine Grenze der Dateigroesse"
NUR_POSIX_STDIN_ID = "Wine gibt einer von Unix geerbten Standardeingabe keine Datei-ID"
NUR_POSIX_KANAL_ID = "Wine gibt von Unix geerbten Standardkanaelen keine Datei-ID"
NUR_POSIX_ZU = ("Wine gibt einer geschlossenen Standardeingabe einen Griff, dessen Lesen "
                "'ungueltiges Argument' meldet")
NUR_POSIX_KANALNAME = "Windows hat keine Namen wie /dev/stdout fuer die Standardkanaele"
NUR_POSIX_FD = "Wine gibt einem Programm nur die Deskriptoren 0 bis 2 weiter"
NUR_POSIX_ATTRIBUTE = "Windows traegt erweiterte Attribute nicht auf die neue Datei"
NUR_POSIX_TIEF = "Windows laesst ein Arbeitsverzeichnis nur bis MAX_PATH (260 Zeichen) zu"

NUR_POSIX_SIGNALE = "Windows hat keine Signale wie SIGALRM, SIGUSR1 oder SIGXCPU"
NUR_POSIX_ZERO = "Windows hat kein /dev/zero"
NUR_POSIX_SOCKEL = "Wine zeigt einem Windows-Programm einen UNIX-Socket als gewoehnliche Datei"
NUR_POSIX_PROC = ("Windows hat kein /proc/self/mem; unter Wine scheitert sein Lesen mit "
                  "'ungueltiges Argument'")
NUR_WINDOWS_GERAET = "NUL, CON und CONOUT$ sind nur unter Windows Geraete"
QEMU_SIGNALE = {
    signal.SIGQUIT: "qemu-user meldet den Tod durch SIGQUIT selbst auf der Standardfehlerausgabe",
    signal.SIGABRT: "qemu-user meldet den Tod durch SIGABRT selbst auf der Standardfehlerausgabe",
    signal.SIGRTMIN: "unter qemu-user erreicht das erste Echtzeitsignal den Handler des "
                     "Programms nicht",
}
NUR_POSIX_NAMEN = ("Wine gibt einem Programm die Argumente in seiner ANSI-Codepage, nicht "
                   "als die Bytes des Aufrufs")
QEMU_LOCALE = ("qemu-s390x findet nur die Locale-Dateien dieses Rechners, und die sind "
               "little-endian: glibc auf s390x laedt C.UTF-8 nicht und bleibt bei C")
QEMU_TCSETATTR = ("qemu-x86_64 7.2 stuerzt ab, wenn ein Signal-Handler tcsetattr ruft, schon "
                  "in einem C-Programm von zehn Zeilen")

WINDOWS = False  # set by --windows: lines of diagnostics end in CR LF
EINGRIFF = ""  # the library of --eingriff
HILFE_FEHLT = b"Hilfe mit: pwdkrypt --hilfe\n"
VERZEICHNIS = "verzeichnis"  # a file entry that is a directory
FIFO = ("fifo",)  # a file entry that is a named pipe
SOCKEL = ("sockel",)  # a file entry that is a UNIX socket, bound and closed again
VERSION = object()  # standard output: the version line


@dataclasses.dataclass(frozen=True)
class Gross:
    """n bytes of a seeded 1 MiB block repeated, or their cipher text under
    `passwort`, and `anhang` after them; written and compared in pieces, by
    digest."""
    n: int
    passwort: bytes = b""
    anhang: bytes = b""

    def stuecke(self):
        block = BLOCK
        pos = 0
        while pos < self.n:
            stueck = block[: min(MIB, self.n - pos)]
            yield ref.strom_bytes(self.passwort, pos, stueck) if self.passwort else stueck
            pos += len(stueck)
        if self.anhang:
            yield self.anhang

    def digest(self):
        h = hashlib.sha256()
        for s in self.stuecke():
            h.update(s)
        return "%d Bytes, sha256 %s" % (self.n + len(self.anhang), h.hexdigest())


BLOCK = ZUFALL.randbytes(MIB)


@dataclasses.dataclass(frozen=True)
class Strom:
    """n bytes of one value and then `ende`, fed to standard input piece by
    piece while the program runs: more than the test would hold at once."""
    n: int
    byte: bytes = b"x"
    ende: bytes = b""

    def stuecke(self):
        stueck = self.byte * MIB
        for pos in range(0, self.n, MIB):
            yield stueck[: min(MIB, self.n - pos)]
        if self.ende:
            yield self.ende


@dataclasses.dataclass
class Fall:
    name: str
    # The call: arguments, environment, standard streams.
    args: list = dataclasses.field(default_factory=list)
    env: dict = dataclasses.field(default_factory=dict)
    eingabe: object = None  # bytes through a pipe, "<name" a file, None nothing
    passwort_fd: object = None  # fed through a pipe, bytes or pieces; "{fd}" in args is its number
    zu: tuple = ()  # standard streams closed for the run
    stdout_voll: bool = False
    stdout_datei: str = ""  # standard output appends to this file of the folder
    terminal: str = ""  # "frage": the controlling terminal, "fehler": stderr
    antwort: bytes = None  # typed at the prompt; None: a signal instead
    anhalten: bool = False  # Ctrl+Z at the prompt, and a shell that turns the echo on
    ohne_sigcont: bool = False  # that shell ignores SIGCONT, and so does the program
    terminal_danach: bytes = None  # what the terminal shows after the prompt, if checked
    schale: str = ""  # a bash command around the run, "$@" the program and its arguments
    # The folder before the run.
    dateien: dict = dataclasses.field(default_factory=dict)  # before the run
    rechte: dict = dataclasses.field(default_factory=dict)  # name -> mode
    besitzer: dict = dataclasses.field(default_factory=dict)  # name -> (user, group)
    tief: bool = False  # the files and the working directory lie beyond PATH_MAX from /
    # What the run meets: its user, faults, limits and interruptions.
    als_nobody: bool = False
    unterbrechen: object = None  # (signal, file that must have grown first)
    dateigrenze: int = 0  # RLIMIT_FSIZE of the run, to make writes fail
    strace: str = ""  # a failure injected by strace, e.g. "fsync:error=EIO"
    strace_datei: str = ""  # the failure only in calls on this file
    eingriff: dict = dataclasses.field(default_factory=dict)  # faults of tests/eingriff.cpp
    prozessoren: str = ""  # the run is bound to these processors (taskset -c)
    rohr_leser: str = ""  # a FIFO of the folder that the test reads meanwhile
    # What must come of it.
    status: int = 0
    stdout: object = b""  # bytes, or a function that checks them
    stderr: object = b""  # bytes, or a function that checks them
    danach: dict = None  # files after the run; None: as before
    danach_rechte: dict = dataclasses.field(default_factory=dict)  # POSIX only
    danach_besitzer: dict = dataclasses.field(default_factory=dict)  # name -> user
    rohr_inhalt: object = b""  # what the reader of rohr_leser must read, or a check of it
    faeden: int = None  # how many threads the run must start
    fortschritt_zahlen: bool = False  # each progress line held against strace's record
    frist: int = 300  # seconds the run may take before it counts as hanging
    offene_dateien: int = 0  # RLIMIT_NOFILE of the run
    adressraum: int = 0  # RLIMIT_AS of the run, in bytes
    speicher: tuple = ()  # (k, b): the peak memory grows by at most b bytes a file over k files
    waehrenddessen: tuple = ()  # what another process does meanwhile, see waehrenddessen()
    beim_warten: tuple = ()  # steps of waehrenddessen() while the run waits for passwort_fd
    attribute: dict = dataclasses.field(default_factory=dict)  # name -> commands before the run
    danach_attribute: dict = dataclasses.field(default_factory=dict)  # name -> attributes kept
    nur_lesbar: str = ""  # this folder a read-only bind mount for the run
    # Where the case cannot be given.
    nur_posix: str = ""
    nur_windows: str = ""  # why the case holds on Windows alone
    nicht_unter: dict = dataclasses.field(default_factory=dict)  # emulator or --unter -> why


def chiffrat(passwort, text):
    """The cipher text at position 0, through pwd_bytes' model; where the
    C-string form applies too (no zero byte in or out), it must agree."""
    aus = ref.chiffrat_bytes(passwort, text)
    if b"\0" not in text and b"\0" not in aus:
        assert ref.pwd(passwort, text) == aus
    return aus


def zeilenweise(passwort, daten):
    """--zeilen by the model: each line through the C-string form from its
    start, its line end (LF or CR LF) kept. The result up to the first line
    that could not be read back, and that line's number and reason (None
    when every line passes)."""
    aus = b""
    for nummer, zeile in enumerate(re.findall(rb"[^\n]*\n|[^\n]+$", daten), 1):
        ende = b"\r\n" if zeile.endswith(b"\r\n") else zeile[-1:] if zeile.endswith(b"\n") else b""
        text = zeile[: len(zeile) - len(ende)]
        ergebnis = ref.pwd(passwort, text)
        grund = None
        if b"\0" in text:
            grund = b"enthaelt ein Nullbyte"
        elif len(ergebnis) != len(text):
            grund = b"ergaebe ein Nullbyte"
        elif b"\n" in ergebnis:
            grund = b"ergaebe ein LF"
        elif ergebnis.endswith(b"\r"):
            grund = b"ergaebe ein CR am Ende"
        if grund:
            return aus, nummer, grund
        aus += ergebnis + ende
    return aus, None, None


def zeilen_fall(name, passwort, daten, args=(b"-z", b"z.txt"), **kw):
    """A case of --zeilen on the file z.txt, its expectations from the
    model: the lines before a refused one on standard output, exit 1."""
    aus, nummer, grund = zeilenweise(passwort, daten)
    erwartet = dict(stdout=aus)
    if nummer:
        erwartet = gescheitert(b"'z.txt': Zeile %d %s; sie liesse sich nicht zeilenweise "
                               b"zuruecklesen, nichts weiter geschrieben" % (nummer, grund),
                               stdout=aus)
    # The password from a file: Windows would pass high bytes of the
    # environment as UTF-16 text.
    kw["dateien"] = {"p": passwort + b"\n", **kw.get("dateien", {"z.txt": daten})}
    if "danach" in kw:
        kw["danach"] = {"p": passwort + b"\n", **kw["danach"]}
    return Fall(name, args=[b"--passwort-datei=p"] + list(args), **{**erwartet, **kw})


def pwdtest_zeile(k):
    """Line k of pwdtest.txt changed back line by line under its password."""
    aus, nummer, _ = zeilenweise(ref.QUELLE_VORGABE[:k], ref.testdatei(ref.QUELLE_VORGABE))
    assert nummer is None and aus.split(b"\r\n")[k - 1] == ref.BEISPIELTEXT, k
    return k


def maske(passwort, stelle):
    """The mask that the key byte at `stelle` of a line picks."""
    schluessel = ref.schluessel_text(passwort)
    return ref.MASKEN[schluessel[stelle % len(schluessel)] & 3]



def pw(passwort):
    return {"PWDKRYPT_PASSWORT": passwort}


def falsch(meldung, **kw):
    """A bad call: exit 2, a diagnostic and nothing read or written."""
    return dict(status=2, stderr=b"pwdkrypt: " + meldung + b"\n" + HILFE_FEHLT, **kw)


def gescheitert(meldung, **kw):
    return dict(status=1, stderr=b"pwdkrypt: " + meldung + b"\n", **kw)


PROSA = {sprache: open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "daten",
                                    "prosa_%s.txt" % sprache), encoding="utf-8").read()
         for sprache in ("de", "en")}


# Prose with CR LF line ends, for --passwort-finden with --zeilen.
ZEILEN = PROSA["de"].encode("latin1").replace(b"\n", b"\r\n")
# Both texts in lines of at most 20 bytes, more than the search's first look
# at the data takes in, and after them in lines of 77 bytes.
PROSA_FLACH = (PROSA["de"] + " " + PROSA["en"]).replace("\n", " ")
KURZ_DANN_LANG = b"".join(z.encode("latin1") + b"\r\n" for z in textwrap.wrap(PROSA_FLACH, 20)
                          + [PROSA_FLACH[i:i + 77] for i in range(0, len(PROSA_FLACH), 77)])


def passwort_form(out):
    """Only the form of --passwort-finden's output: one line of letters."""
    assert re.fullmatch(rb"[a-d]{1,255}\n", out), out[:300]


def passwort_zeile(chiffre, text, oeffnen=lambda p, d: (chiffrat(p, d),)):
    """A check of --passwort-finden's output: one line of letters that turns
    `chiffre` back into `text` (line by line with zeilenweise)."""
    def pruefen(out):
        assert re.fullmatch(rb"[a-d]{1,255}\n", out), out[:300]
        assert oeffnen(out[:-1], chiffre)[0] == text, "das Passwort oeffnet die Daten nicht"
    return pruefen


def gefunden(laenge=rb"\d+", woher=rb"Sprache (mul|de|en|fr|es|it|nl)-(latin1|utf-8)",
             sicher=rb"\d+", geraten=rb"(, nur geraten: zu wenig Daten)?"):
    """A check of the line that tells what the search found; below 50 %
    sure it calls the password a guess."""
    def pruefen(err):
        m = re.fullmatch(rb"pwdkrypt: Passwort gefunden: " + laenge + rb" Bytes, sicher zu (" +
                         sicher + rb") %, " + woher + geraten + rb"\r?\n", err)
        assert m, err
        assert (int(m.group(1)) < 50) == err.rstrip().endswith(b"nur geraten: zu wenig Daten"), err
    return pruefen


def finden_fall(name, passwort, text, args=(), **kw):
    """--passwort-finden on c.pwd, the cipher text of `text`: the password on
    standard output opens it."""
    daten = chiffrat(passwort, text)
    kw.setdefault("stderr", gefunden())
    return Fall(name, args=[b"--passwort-finden", *args, b"c.pwd"],
                dateien={"c.pwd": daten, **kw.pop("dateien", {})},
                stdout=passwort_zeile(daten, text), **kw)


def hilfe_pruefen(out):
    if WINDOWS:
        assert out.count(b"\r\n") == out.count(b"\n"), "LF ohne CR"
        out = out.replace(b"\r\n", b"\n")
    assert out.startswith(b"Aufruf: pwdkrypt [OPTION]... [DATEI]\n"), out[:40]
    assert b"\r" not in out
    for wort in (b"-o DATEI", b"--ausgabe=DATEI", b"--ausgabe DATEI", b"-i, --ersetzen",
                 b"--passwort-datei=DATEI", b"--passwort-datei DATEI", b"-q, --ruhig",
                 b"-h, --hilfe, --help", b"--version", b"-f, --erzwingen",
                 b"--passwort-fd=N", b"--passwort-fd N", b"PWDKRYPT_PASSWORT", b"255",
                 b"Rueckgabewert: 0", b"1 wenn", b"2 bei falschem Aufruf", b"schuetzt nichts"):
        assert wort in out, wort


def fortschritt_pruefen(err):
    """Progress on the terminal: drawn, and wiped at the end."""
    assert err.startswith(b"\rpwdkrypt: 0 %"), err[:40]
    letzte = err.rsplit(b"\r", 2)
    assert letzte[-1] == b"" and letzte[-2].strip(b" ") == b"", err[-80:]
    assert b"\n" not in err


def sekunden_pruefen(err):
    """Progress on the terminal whose time left has two-digit seconds in
    every line, on both sides of ten seconds."""
    fortschritt_pruefen(err)
    sekunden = set()
    for bild in err.split(b"\r")[2:-2]:
        m = re.fullmatch(rb"pwdkrypt: \d+ %, \d+ MiB/s, noch \d+:(\d+) *", bild)
        assert m and len(m.group(1)) == 2 and m.group(1) < b"60", bild
        sekunden.add(int(m.group(1)))
    assert min(sekunden) < 10 <= max(sekunden), sorted(sekunden)


def minuten_pruefen(err):
    """Progress on the terminal whose time left passes two minutes: 2:01,
    2:00 and 1:59 one after the other, the minutes read with the seconds."""
    fortschritt_pruefen(err)
    zeiten = re.findall(rb"noch (\d+:\d\d)", err)
    folge = [z for i, z in enumerate(zeiten) if i == 0 or z != zeiten[i - 1]]
    assert b"2:00" in folge, folge[:20]
    i = folge.index(b"2:00")
    assert folge[i - 1:i + 2] == [b"2:01", b"2:00", b"1:59"], folge[max(i - 3, 0):i + 3]


def passwort_abgelehnt(err):
    """A password refused as a bad call, whatever the reason."""
    assert re.fullmatch(b"pwdkrypt: Passwort aus --passwort-datei [^\n]+\n" + HILFE_FEHLT,
                        err), err[:200]


def anfang_von(ganz):
    """A check that bytes are a beginning of `ganz`, and not nothing."""
    def pruefen(teil):
        assert teil and ganz.startswith(teil), "%d Bytes, kein Anfang" % len(teil)
    return pruefen


def kette(n, ziel):
    """n symbolic links one after the other, l0 to l(n-1), the last to `ziel`."""
    return {"l%d" % i: ("weich", "l%d" % (i + 1) if i + 1 < n else ziel) for i in range(n)}


ALLE = bytes(range(256)) * 3
FEHLT = b"Datei oder Verzeichnis nicht gefunden"
TULPE = b"tulpen"
LANG = bytes(ZUFALL.randrange(0x20, 0x7F) for _ in range(255))  # printable: UTF-16 keeps it
HOCH = bytes(ZUFALL.randrange(14, 256) for _ in range(255))  # no LF, CR or zero
SIEBEN = b"sieben!"
TEXT = ref.BEISPIELTEXT
LANGER_PFAD = (b"x" * 99 + b"/") * 10 + b"y" * 100  # 1100 bytes, each part short
LANGER_ORDNER = b"d" * 200  # with a name of 60 beside it: a path of 261 characters
ZUFALLSDATEN = ZUFALL.randbytes(3 * MIB + 5)
KLEIN = b"kleine Datei\n"
VIELE = ["f%04d" % i for i in range(1000)]
HALTEN = "fsync:delay_enter=2000000:when=1"  # the first fsync, the temporary file's, waits 2 s
# A file capability (CAP_NET_BIND_SERVICE permitted), which only a process
# that holds CAP_SETFCAP may set.
FAEHIGKEIT = "0x0000000200040000000000000000000000000000"

FAELLE = [
    # Round trips and sizes, with the model's bytes at position 0.
    Fall("alle_bytes", args=[b"a.bin"], env=pw(TULPE), dateien={"a.bin": ALLE},
         stdout=chiffrat(TULPE, ALLE)),
    Fall("alle_bytes_zurueck", args=[b"c.bin"], env=pw(TULPE),
         dateien={"c.bin": chiffrat(TULPE, ALLE)}, stdout=ALLE),
    Fall("c_form", args=[b"t.txt"], env=pw(TULPE), dateien={"t.txt": TEXT},
         stdout=chiffrat(TULPE, TEXT)),
    Fall("leer", args=[b"a.bin"], env=pw(TULPE), dateien={"a.bin": b""}),
    Fall("ein_byte", args=[b"a.bin"], env=pw(LANG), dateien={"a.bin": b"\0"},
         stdout=chiffrat(LANG, b"\0")),
    *[Fall("groesse_%d" % n, args=[b"-o", b"aus.bin", b"a.bin"], env=pw(p),
           dateien={"a.bin": ZUFALLSDATEN[:n]},
           danach={"a.bin": ZUFALLSDATEN[:n], "aus.bin": chiffrat(p, ZUFALLSDATEN[:n])})
      for n, p in ((BLOCK_GROESSE - 1, SIEBEN), (BLOCK_GROESSE, LANG),
                   (BLOCK_GROESSE + 1, SIEBEN), (3 * MIB + 5, LANG))],
    Fall("rohr", env=pw(SIEBEN), eingabe=ZUFALLSDATEN, stdout=chiffrat(SIEBEN, ZUFALLSDATEN)),
    Fall("strich_ist_rohr", args=[b"-q", b"-"], env=pw(LANG), eingabe=ALLE,
         stdout=chiffrat(LANG, ALLE)),
    Fall("datei_als_standardeingabe", env=pw(TULPE), dateien={"a.bin": ALLE}, eingabe="<a.bin",
         stdout=chiffrat(TULPE, ALLE)),
    Fall("ende_der_optionen", args=[b"--", b"-a"], env=pw(TULPE), dateien={"-a": ALLE},
         stdout=chiffrat(TULPE, ALLE)),
    Fall("ausgabe_gleich", args=[b"--ausgabe=aus.bin", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, danach={"a.bin": ALLE, "aus.bin": chiffrat(TULPE, ALLE)}),
    Fall("ausgabe_ersetzt_ziel", args=[b"--ausgabe", b"aus.bin", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "aus.bin": b"alt" * 1000}, rechte={"aus.bin": 0o640},
         danach={"a.bin": ALLE, "aus.bin": chiffrat(TULPE, ALLE)},
         danach_rechte={"aus.bin": 0o640}),
    Fall("ausgabe_neu_mit_umask", args=[b"-o", b"aus.bin"], env=pw(TULPE), eingabe=KLEIN,
         danach={"aus.bin": chiffrat(TULPE, KLEIN)}, danach_rechte={"aus.bin": 0o644}),
    Fall("ersetzen", args=[b"-i", b"a.bin"], env=pw(LANG), dateien={"a.bin": ZUFALLSDATEN},
         danach={"a.bin": chiffrat(LANG, ZUFALLSDATEN)}),
    Fall("ersetzen_durch_verweis", args=[b"-i", b"l"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "l": ("weich", "a.bin")},
         danach={"a.bin": chiffrat(TULPE, ALLE), "l": ("weich", "a.bin")},
         nur_posix=NUR_POSIX_VERWEIS),
    Fall("ersetzen_behaelt_rechte", args=[b"--ersetzen", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, rechte={"a.bin": 0o604},
         danach={"a.bin": chiffrat(TULPE, ALLE)}, danach_rechte={"a.bin": 0o604}),
    Fall("ausgabe_geraet", args=[b"-o", b"/dev/null", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, nur_posix=NUR_POSIX_GERAET),
    Fall("geraet_ein_und_aus", args=[b"-o", b"/dev/null", b"/dev/null"], env=pw(TULPE),
         nur_posix=NUR_POSIX_GERAET),
    # Windows's device names, in every folder: a target written as it is. A
    # process without a console (under Wine, without a terminal) has none
    # to write to.
    Fall("ausgabe_nul", args=[b"-o", b"NUL", b"a.bin"], env=pw(TULPE), dateien={"a.bin": ALLE},
         nur_windows=NUR_WINDOWS_GERAET),
    *[Fall("ausgabe_" + name.decode().lower().strip("$"), args=[b"-o", name, b"a.bin"],
           env=pw(TULPE), dateien={"a.bin": ALLE}, nur_windows=NUR_WINDOWS_GERAET,
           **gescheitert(b"'" + name + b"': Oeffnen gescheitert: kein solches Geraet oder keine "
                         b"solche Adresse"))
      for name in (b"CON", b"CONOUT$")],
    # A path of 261 characters, longer than Windows's MAX_PATH: read where the
    # C runtime opens it, refused with the true reason as a target.
    Fall("langer_pfad_eingabe", args=[LANGER_ORDNER + b"/" + b"x" * 60], env=pw(TULPE),
         dateien={LANGER_ORDNER.decode(): VERZEICHNIS,
                  LANGER_ORDNER.decode() + "/" + "x" * 60: KLEIN},
         stdout=chiffrat(TULPE, KLEIN)),
    Fall("langer_pfad_ausgabe", args=[b"-o", LANGER_ORDNER + b"/" + b"x" * 60, b"a.bin"],
         env=pw(TULPE), nur_windows="auf POSIX-Systemen ist ein Pfad von 261 Zeichen nicht zu lang",
         dateien={"a.bin": ALLE, LANGER_ORDNER.decode(): VERZEICHNIS,
                  LANGER_ORDNER.decode() + "/" + "x" * 60: KLEIN},
         **gescheitert(b"'" + LANGER_ORDNER + b"/" + b"x" * 60 + b"': Ersetzen gescheitert: "
                       b"Dateiname zu lang")),
    # The backslash separates the parts of a Windows path: shown as it is.
    Fall("rueckstrich_im_pfad", args=[b"-o", b"sub\\fehlt.txt", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, nur_windows="auf POSIX-Systemen ist der Rueckstrich ein Zeichen "
                                              "des Namens",
         **gescheitert(b"'sub\\fehlt.txt': Anlegen gescheitert: " + FEHLT)),

    # Password sources.
    Fall("passwortdatei_lf", args=[b"--passwort-datei=p", b"a.bin"], env=pw(b"falsch"),
         dateien={"a.bin": ALLE, "p": SIEBEN + b"\nzweite Zeile\n"}, stdout=chiffrat(SIEBEN, ALLE)),
    Fall("passwortdatei_crlf", args=[b"--passwort-datei", b"p", b"a.bin"],
         dateien={"a.bin": ALLE, "p": LANG + b"\r\n"}, stdout=chiffrat(LANG, ALLE)),
    Fall("passwortdatei_hohe_bytes", args=[b"--passwort-datei", b"p", b"-o", b"aus.bin", b"a.bin"],
         dateien={"a.bin": ZUFALLSDATEN, "p": HOCH + b"\n"},
         danach={"a.bin": ZUFALLSDATEN, "p": HOCH + b"\n", "aus.bin": chiffrat(HOCH, ZUFALLSDATEN)}),
    Fall("passwortdatei_ohne_zeilenende", args=[b"--passwort-datei=p", b"a.bin"],
         dateien={"a.bin": ALLE, "p": b"a\rb"}, stdout=chiffrat(b"a\rb", ALLE)),
    # Only the first line of a source counts, however much follows; a source
    # without a line end is not read on and on.
    Fall("passwortdatei_mehr_danach", args=[b"--passwort-datei=p", b"a.bin"],
         dateien={"a.bin": ALLE, "p": TULPE + b"\n" + (LANG * 3)[:600]},
         stdout=chiffrat(TULPE, ALLE)),
    Fall("passwortdatei_ohne_ende", args=[b"--passwort-datei", b"/dev/zero", b"a.bin"],
         dateien={"a.bin": ALLE}, status=2, frist=20, nur_posix=NUR_POSIX_GERAET,
         stderr=passwort_abgelehnt),
    # Nor one whose writer sent 257 bytes without a line end and keeps its
    # end open: too long whatever follows, refused at once.
    Fall("passwort_fd_257_offen", args=[b"--passwort-fd=0", b"a.bin"], dateien={"a.bin": ALLE},
         schale='"$@" < <(exec 2>/dev/null; printf "%0257d" 0; exec sleep 30)', frist=10,
         **falsch(b"Passwort aus --passwort-fd ist laenger als 255 Bytes")),
    Fall("umgebung_hohe_bytes", args=[b"a.bin"], env=pw(b"\xe4\xf6\xfc\xdf"),
         dateien={"a.bin": ALLE}, stdout=chiffrat(b"\xe4\xf6\xfc\xdf", ALLE),
         nur_posix=NUR_POSIX_BYTES),
    Fall("frage_am_terminal", args=[b"-o", b"aus.bin", b"a.bin"], dateien={"a.bin": ALLE},
         terminal="frage", antwort=SIEBEN + b"\n",
         danach={"a.bin": ALLE, "aus.bin": chiffrat(SIEBEN, ALLE)}, nur_posix=NUR_POSIX_FRAGE),
    Fall("frage_leer", args=[b"-i", b"a.bin"], dateien={"a.bin": ALLE}, terminal="frage",
         antwort=b"\n", nur_posix=NUR_POSIX_FRAGE,
         **falsch(b"Passwort aus dem Terminal ist leer")),
    # Ended at the prompt: a line end on the terminal, so that the shell's
    # prompt starts on a line of its own.
    Fall("frage_abgebrochen", args=[b"-i", b"a.bin"], dateien={"a.bin": ALLE},
         terminal="frage", status=-signal.SIGTERM, terminal_danach=b"\r\n",
         nur_posix=NUR_POSIX_FRAGE,
         nicht_unter={"qemu-x86_64": QEMU_TCSETATTR,
                     "tsan": "unter ThreadSanitizer endet das Programm bei SIGTERM "
                             "waehrend der Frage nicht"}),
    # Stopped at the prompt: the echo on while it stands; continued by a
    # shell that turned the echo on, also by one that ignores SIGCONT (and
    # so the program does): the echo is off again before the next key is read.
    *[Fall("frage_angehalten" + name, args=[b"-o", b"aus.bin", b"a.bin"], dateien={"a.bin": ALLE},
           terminal="frage", antwort=SIEBEN + b"\n", anhalten=True, ohne_sigcont=ohne,
           danach={"a.bin": ALLE, "aus.bin": chiffrat(SIEBEN, ALLE)}, nur_posix=NUR_POSIX_FRAGE,
           nicht_unter={"qemu-x86_64": QEMU_TCSETATTR,
                        "qemu-": "unter qemu-user kommt der Lauf nach Strg+Z waehrend der Frage "
                                 "nicht verlaesslich zu Ende",
                        "tsan": "unter ThreadSanitizer kommt der Lauf nach Strg+Z waehrend der "
                                "Frage nicht zu Ende"})
      for name, ohne in (("", False), ("_ohne_sigcont", True))],

    # A signal after the prompt: the FIFO it writes to got a beginning of the
    # cipher text, and nothing meant for the terminal.
    Fall("frage_dann_signal", args=[b"-o", b"f"], dateien={"f": FIFO}, terminal="frage",
         antwort=SIEBEN + b"\n", eingabe=b"x" * (4 * MIB), unterbrechen=(signal.SIGTERM, MIB),
         status=-signal.SIGTERM, rohr_leser="f",
         rohr_inhalt=anfang_von(chiffrat(SIEBEN, b"x" * (4 * MIB))), nur_posix=NUR_POSIX_FRAGE,
         nicht_unter={"qemu-x86_64": "qemu-x86_64 7.2 stuerzt ab, wenn ein Signal-Handler "
                                     "tcsetattr ruft, schon in einem C-Programm von zehn "
                                     "Zeilen"}),
    # Help and version.
    Fall("hilfe", args=[b"--hilfe"], stdout=hilfe_pruefen),
    Fall("hilfe_kurz", args=[b"-h", b"--unsinn"], stdout=hilfe_pruefen),
    Fall("version", args=[b"--version"], stdout=VERSION),
    Fall("hilfe_platte_voll", args=[b"-h"], stdout_voll=True, nur_posix=NUR_POSIX_VOLL,
         **gescheitert(b"Standardausgabe: Schreiben gescheitert: kein Platz mehr auf dem "
                       b"Datentraeger")),

    # Bad calls: nothing is read or written, every file stays as it was.
    Fall("unbekannte_option", args=[b"--passwort-x=x", b"a.bin"], dateien={"a.bin": ALLE},
         **falsch(b"unbekannte Option '--passwort-x=x'")),
    *[Fall("mehrdeutig_" + name, args=[arg, b"a.bin"], env=pw(TULPE), dateien={"a.bin": ALLE},
           **falsch(b"Option '" + zeigt + b"' ist mehrdeutig: " + kandidaten))
      for name, arg, zeigt, kandidaten in (
          ("e", b"--e", b"--e", b"--ersetzen, --erzwingen"),
          ("passwort", b"--passwort=x", b"--passwort", b"--passwort-datei, --passwort-fd, "
           b"--passwort-finden"),
          # Once the one prefix of --passwort-fd, now --passwort-finden's too.
          ("passwort_f", b"--passwort-f", b"--passwort-f", b"--passwort-fd, --passwort-finden"))],
    Fall("abgekuerzter_schalter_mit_wert", args=[b"--ru=ja", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, **falsch(b"unbekannte Option '--ru=ja'")),
    Fall("abgekuerzt_ohne_wert", args=[b"a.bin", b"--ausg"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, **falsch(b"Option --ausgabe braucht einen Dateinamen")),
    Fall("steuerzeichen", args=[b"-\x1b[2J"], **falsch(b"unbekannte Option '-\\x1b[2J'")),
    # A name as it is where the locale's encoding holds it and it holds no
    # control character; any other byte as \xHH.
    *[Fall("name_" + name, args=[b"-o", b"aus.bin", datei], env={**pw(TULPE), "LC_ALL": lc},
           nur_posix=NUR_POSIX_NAMEN, nicht_unter={"qemu-s390x": QEMU_LOCALE} if lc != b"C" else {},
           **gescheitert(b"'" + gezeigt + b"': Oeffnen gescheitert: " + grund))
      for name, lc, datei, gezeigt, grund in (
          ("utf8", b"C.UTF-8", "Müller.txt".encode(), "Müller.txt".encode(), FEHLT),
          ("c", b"C", "Müller.txt".encode(), b"M\\xc3\\xbcller.txt", FEHLT),
          ("utf8_ungueltig", b"C.UTF-8", b"M\xfcller\xc3.txt", b"M\\xfcller\\xc3.txt", FEHLT),
          ("utf8_steuerzeichen", b"C.UTF-8", "a\x1b\u009b2J\u00e4\x7f".encode(),
           b"a\\x1b\\xc2\\x9b2J\xc3\xa4\\x7f", FEHLT),
          ("utf8_abgeschnitten", b"C.UTF-8", b"a" * 1023 + "ü".encode(),
           b"a" * 1023 + b"\\xc3...", b"Dateiname zu lang"))],
    # The edges of what is shown as it is: the blank and ~; 0x1F and 0x7F not.
    Fall("steuerzeichen_an_den_grenzen", args=[b"--\x1f \x7f~"],
         **falsch(b"unbekannte Option '--\\x1f \\x7f~'")),
    Fall("o_ohne_wert", args=[b"a.bin", b"-o"], env=pw(TULPE), dateien={"a.bin": ALLE},
         **falsch(b"Option -o braucht einen Dateinamen")),
    Fall("ausgabe_ohne_wert", args=[b"a.bin", b"--ausgabe"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, **falsch(b"Option --ausgabe braucht einen Dateinamen")),
    Fall("ausgabe_leer", args=[b"--ausgabe=", b"a.bin"], env=pw(TULPE), dateien={"a.bin": ALLE},
         **falsch(b"Option --ausgabe braucht einen Dateinamen")),
    Fall("passwortdatei_ohne_wert", args=[b"--passwort-datei"], env=pw(TULPE),
         **falsch(b"Option --passwort-datei braucht einen Dateinamen")),
    Fall("zwei_dateien", args=[b"a.bin", b"b.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "b.bin": KLEIN}, **falsch(b"mehr als eine Datei: 'b.bin'")),
    Fall("i_ohne_datei", args=[b"-i"], env=pw(TULPE), eingabe=ALLE,
         **falsch(b"-i braucht eine DATEI (nicht die Standardeingabe)")),
    Fall("i_mit_strich", args=[b"-i", b"-"], env=pw(TULPE), eingabe=ALLE,
         **falsch(b"-i braucht eine DATEI (nicht die Standardeingabe)")),
    Fall("i_und_o", args=[b"-i", b"a.bin", b"-o", b"b.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, **falsch(b"-i und -o schliessen einander aus")),
    Fall("o_ist_eingabe", args=[b"-o", b"./a.bin", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, **falsch(b"Ausgabe './a.bin' ist die Eingabedatei")),
    Fall("o_ist_eingabe_verweis", args=[b"-o", b"b.bin", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "b.bin": ("hart", "a.bin")},
         **falsch(b"Ausgabe 'b.bin' ist die Eingabedatei")),
    Fall("o_ist_standardeingabe", args=[b"-o", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, eingabe="<a.bin", nur_posix=NUR_POSIX_STDIN_ID,
         **falsch(b"Ausgabe 'a.bin' ist die Eingabedatei")),
    Fall("kein_passwort_kein_terminal", args=[b"-i", b"a.bin"], dateien={"a.bin": ALLE},
         **falsch(b"kein Passwort: weder --passwort-datei, --passwort-fd noch PWDKRYPT_PASSWORT "
                  b"gegeben, "
                  b"und kein Terminal zum Fragen")),
    Fall("umgebung_leer", args=[b"-i", b"a.bin"], env=pw(b""), dateien={"a.bin": ALLE},
         **falsch(b"Passwort aus PWDKRYPT_PASSWORT ist leer")),
    Fall("umgebung_256", args=[b"-o", b"aus.bin", b"a.bin"], env=pw(b"p" * 256),
         dateien={"a.bin": ALLE}, **falsch(b"Passwort aus PWDKRYPT_PASSWORT ist laenger als "
                                           b"255 Bytes")),
    Fall("umgebung_255", args=[b"a.bin"], env=pw(b"p" * 255), dateien={"a.bin": ALLE},
         stdout=chiffrat(b"p" * 255, ALLE)),
    Fall("passwortdatei_leer", args=[b"--passwort-datei=p", b"-i", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "p": b"\r\nzweite\n"},
         **falsch(b"Passwort aus --passwort-datei ist leer")),
    Fall("passwortdatei_256", args=[b"--passwort-datei=p", b"-i", b"a.bin"],
         dateien={"a.bin": ALLE, "p": b"q" * 256 + b"\n"},
         **falsch(b"Passwort aus --passwort-datei ist laenger als 255 Bytes")),
    Fall("passwortdatei_255_crlf", args=[b"--passwort-datei=p", b"a.bin"],
         dateien={"a.bin": ALLE, "p": b"q" * 255 + b"\r\n"}, stdout=chiffrat(b"q" * 255, ALLE)),
    Fall("passwortdatei_nullbyte", args=[b"--passwort-datei=p", b"-i", b"a.bin"],
         dateien={"a.bin": ALLE, "p": b"ab\0c\n"},
         **falsch(b"Passwort aus --passwort-datei enthaelt ein Nullbyte")),

    # The password never comes from the data's own source (the same pipe or
    # file, however named or passed): a bad call before anything is read.
    # From a source of its own it is the first line, whatever follows.
    *[Fall("passwort_aus_den_daten_" + name, args=args, schale=schale, eingabe=eingabe,
           dateien={"a.bin": TULPE + b"\nHallo\n"}, nur_posix=nur_posix,
           **falsch(meldung + b" ist dieselbe Quelle wie die " + daten))
      for name, args, schale, eingabe, daten, meldung, nur_posix in (
          ("datei_stdin", [b"--passwort-datei", b"/dev/stdin"], "", TULPE + b"\nHallo\n",
           b"Standardeingabe", b"--passwort-datei '/dev/stdin'", NUR_POSIX_KANALNAME),
          ("datei_stdin_datei", [b"--passwort-datei=/dev/stdin"], "", "<a.bin",
           b"Standardeingabe", b"--passwort-datei '/dev/stdin'", NUR_POSIX_KANALNAME),
          ("fd_0_stdin", [b"--passwort-fd", b"0", b"/dev/stdin"], "", TULPE + b"\nHallo\n",
           b"Eingabedatei '/dev/stdin'", b"--passwort-fd 0", NUR_POSIX_KANALNAME),
          ("fd_3_kopie", [b"--passwort-fd", b"3"], '"$@" 3<&0', TULPE + b"\nHallo\n",
           b"Standardeingabe", b"--passwort-fd 3", NUR_POSIX_FD),
          ("fd_3_kopie_datei", [b"--passwort-fd", b"3"], '"$@" 3<&0', "<a.bin",
           b"Standardeingabe", b"--passwort-fd 3", NUR_POSIX_FD),
          ("datei_ist_eingabe", [b"--passwort-datei", b"a.bin", b"a.bin"], "", None,
           b"Eingabedatei 'a.bin'", b"--passwort-datei 'a.bin'", ""))],
    *[Fall("passwort_eigene_quelle_" + name, args=args, schale=schale, eingabe=eingabe,
           dateien={"a.bin": ALLE, "p": TULPE + b"\n" + ZUFALL.randbytes(600)},
           stdout=chiffrat(TULPE, ALLE), nur_posix=nur_posix)
      for name, args, schale, eingabe, nur_posix in (
          ("datei_600", [b"--passwort-datei", b"p", b"a.bin"], "", None, ""),
          ("stdin_daten_aus_datei", [b"--passwort-datei", b"/dev/stdin", b"a.bin"], "", "<p",
           NUR_POSIX_KANALNAME),
          ("fd_3_daten_aus_dem_rohr", [b"--passwort-fd", b"3"], '"$@" 3<p', ALLE, NUR_POSIX_FD))],
    # Nor is the password's file one that the run changes, by any name: a
    # bad call before anything is read.
    *[Fall("passwort_wird_ersetzt_" + name, args=args, schale=schale,
           dateien={"a.txt": KLEIN, "pw.txt": TULPE + b"\n", "h": ("hart", "pw.txt")},
           nur_posix=nur_posix, **falsch(meldung))
      for name, args, schale, meldung, nur_posix in (
          ("unter_den_dateien", [b"-i", b"--passwort-datei", b"pw.txt", b"a.txt", b"pw.txt"], "",
           b"--passwort-datei 'pw.txt' ist dieselbe Datei wie 'pw.txt'", ""),
          ("allein", [b"-i", b"--passwort-datei", b"./pw.txt", b"pw.txt"], "",
           b"--passwort-datei './pw.txt' ist dieselbe Datei wie 'pw.txt'", ""),
          ("harter_verweis", [b"-fi", b"--passwort-datei", b"h", b"a.txt", b"pw.txt"], "",
           b"--passwort-datei 'h' ist dieselbe Datei wie 'pw.txt'", ""),
          ("deskriptor", [b"-i", b"--passwort-fd", b"3", b"a.txt", b"pw.txt"], '"$@" 3<pw.txt',
           b"--passwort-fd 3 ist dieselbe Datei wie 'pw.txt'", NUR_POSIX_FD),
          ("ausgabe", [b"--passwort-datei", b"pw.txt", b"-o", b"h", b"a.txt"], "",
           b"--passwort-datei 'pw.txt' ist dieselbe Datei wie die Ausgabe 'h'", ""),
          ("standardausgabe", [b"--passwort-datei", b"pw.txt", b"a.txt"], '"$@" >>pw.txt',
           b"--passwort-datei 'pw.txt' ist dieselbe Datei wie die Standardausgabe",
           NUR_POSIX_KANAL_ID))],
    Fall("passwortdatei_endlos", args=[b"--passwort-datei", b"/dev/zero", b"a.bin"],
         dateien={"a.bin": ALLE}, nur_posix=NUR_POSIX_ZERO,
         **falsch(b"Passwort aus --passwort-datei ist laenger als 255 Bytes")),

    # Failures: exit 1, the target as it was, no temporary file left.
    Fall("eingabe_fehlt", args=[b"-o", b"aus.bin", b"fehlt.bin"], env=pw(TULPE),
         **gescheitert(b"'fehlt.bin': Oeffnen gescheitert: Datei oder Verzeichnis nicht gefunden")),
    Fall("eingabe_verzeichnis", args=[b"d"], env=pw(TULPE), dateien={"d": VERZEICHNIS},
         **gescheitert(b"'d': Oeffnen gescheitert: ist ein Verzeichnis")),
    Fall("ausgabe_verzeichnis", args=[b"-o", b"d", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "d": VERZEICHNIS},
         **gescheitert(b"'d': Oeffnen gescheitert: ist ein Verzeichnis")),
    # A socket is no file to write: its open fails with the system's reason.
    Fall("ausgabe_sockel", args=[b"-o", b"sock", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "sock": SOCKEL}, nur_posix=NUR_POSIX_SOCKEL,
         **gescheitert(b"'sock': Oeffnen gescheitert: kein solches Geraet oder keine solche "
                       b"Adresse")),
    Fall("passwortdatei_fehlt", args=[b"--passwort-datei=p", b"-i", b"a.bin"],
         dateien={"a.bin": ALLE},
         **gescheitert(b"'p': Oeffnen gescheitert: Datei oder Verzeichnis nicht gefunden")),
    Fall("standardausgabe_voll", args=[b"a.bin"], env=pw(TULPE), dateien={"a.bin": ALLE},
         stdout_voll=True, nur_posix=NUR_POSIX_VOLL,
         **gescheitert(b"Standardausgabe: Schreiben gescheitert: kein Platz mehr auf dem "
                       b"Datentraeger")),
    Fall("ausgabe_voll", args=[b"-o", b"/dev/full", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, nur_posix=NUR_POSIX_VOLL,
         **gescheitert(b"'/dev/full': Schreiben gescheitert: kein Platz mehr auf dem "
                       b"Datentraeger")),
    Fall("zwischendatei_zu_gross", args=[b"-i", b"a.bin"], env=pw(LANG),
         dateien={"a.bin": ZUFALLSDATEN}, dateigrenze=MIB, nur_posix=NUR_POSIX_GRENZE,
         **gescheitert(b"'a.bin': Schreiben gescheitert: Datei zu gross")),
    Fall("sichern_scheitert", args=[b"-i", b"a.bin"], env=pw(TULPE), dateien={"a.bin": ALLE},
         strace="fsync:error=EIO", nur_posix=NUR_POSIX_STRACE,
         **gescheitert(b"'a.bin': Sichern gescheitert: Ein-/Ausgabefehler")),
    Fall("sichern_platte_voll", args=[b"-o", b"aus.bin", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, strace="fsync:error=ENOSPC", nur_posix=NUR_POSIX_STRACE,
         **gescheitert(b"'aus.bin': Sichern gescheitert: kein Platz mehr auf dem Datentraeger")),
    *[Fall("schreiben_nicht_erlaubt_" + name, args=args, env=pw(TULPE),
           dateien={"a.bin": ALLE, "log": b"", "f": FIFO}, stdout_datei="log", rohr_leser=leser,
           strace="write:error=EPERM:when=1", strace_datei=datei, nur_posix=NUR_POSIX_STRACE,
           **gescheitert(ziel + b": Schreiben gescheitert: Vorgang nicht erlaubt"))
      for name, args, datei, leser, ziel in (
          ("standardausgabe", [b"a.bin"], "log", "", b"Standardausgabe"),
          ("ausgabe", [b"-o", b"f", b"a.bin"], "f", "f", b"'f'"))],
    Fall("ersetzen_scheitert", args=[b"-o", b"aus.bin", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "aus.bin": KLEIN}, strace="rename,renameat,renameat2:error=EACCES",
         nur_posix=NUR_POSIX_STRACE,
         **gescheitert(b"'aus.bin': Ersetzen gescheitert: Zugriff verweigert")),
    # A signal while the temporary file is made (every openat held open by
    # strace, the signal sent once the file is there) or while a failed
    # rename is undone (strace delivers it as the rename returns): nothing
    # is left behind.
    Fall("signal_beim_anlegen", args=[b"-o", b"aus.bin", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "aus.bin": KLEIN}, strace="openat:delay_exit=300000",
         unterbrechen=(signal.SIGINT, 0), status=-signal.SIGINT, nur_posix=NUR_POSIX_STRACE),
    Fall("signal_beim_ersetzen", args=[b"-o", b"aus.bin", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "aus.bin": KLEIN},
         strace="rename,renameat,renameat2:error=EACCES:signal=SIGINT",
         status=-signal.SIGINT, nur_posix=NUR_POSIX_STRACE),
    # Blocks of a regular file are written on a thread of their own: what was
    # read before a failed read still arrives whole and in order, and without
    # a second thread the reader writes them itself.
    Fall("lesen_scheitert", args=[b"a.bin"], env=pw(LANG), dateien={"a.bin": ZUFALLSDATEN},
         strace="read:error=EIO:when=3", strace_datei="a.bin", nur_posix=NUR_POSIX_STRACE,
         stdout=chiffrat(LANG, ZUFALLSDATEN[: 2 * BLOCK_GROESSE]),
         **gescheitert(b"'a.bin': Lesen gescheitert: Ein-/Ausgabefehler")),
    # A reason without a German text: the system's own, with its number.
    Fall("lesen_ohne_deutschen_grund", args=[b"a.bin"], env=pw(TULPE), dateien={"a.bin": ALLE},
         strace="read:error=ESTALE", strace_datei="a.bin", nur_posix=NUR_POSIX_STRACE,
         **gescheitert(b"'a.bin': Lesen gescheitert: %s (Fehler %d)"
                       % (os.strerror(errno.ESTALE).encode(), errno.ESTALE))),
    Fall("lesen_scheitert_beim_ersetzen", args=[b"-i", b"a.bin"], env=pw(LANG),
         dateien={"a.bin": ZUFALLSDATEN}, strace="read:error=EIO:when=20", strace_datei="a.bin",
         nur_posix=NUR_POSIX_STRACE, **gescheitert(b"'a.bin': Lesen gescheitert: Ein-/Ausgabefehler")),
    Fall("ohne_zweiten_faden", args=[b"-i", b"a.bin"], env=pw(SIEBEN),
         dateien={"a.bin": ZUFALLSDATEN}, strace="clone,clone3:error=EAGAIN",
         nur_posix=NUR_POSIX_STRACE, danach={"a.bin": chiffrat(SIEBEN, ZUFALLSDATEN)}),
    Fall("eingabe_unlesbar", args=[b"-o", b"aus.bin", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, rechte={"a.bin": 0o000}, als_nobody=True,
         nur_posix=NUR_POSIX_RECHTE,
         **gescheitert(b"'a.bin': Oeffnen gescheitert: Zugriff verweigert")),
    Fall("zielverzeichnis_schreibgeschuetzt", args=[b"-i", b"zu/a.bin"], env=pw(TULPE),
         dateien={"zu": VERZEICHNIS, "zu/a.bin": ALLE}, rechte={"zu/a.bin": 0o666, "zu": 0o555},
         als_nobody=True, nur_posix=NUR_POSIX_RECHTE,
         **gescheitert(b"'zu/a.bin': Anlegen der Zwischendatei gescheitert: Zugriff verweigert")),

    # Signals in the middle of a run, and a reader that goes away.
    Fall("ersetzen_sigint", args=[b"-i", b"gross.bin"], env=pw(LANG),
         dateien={"gross.bin": Gross(512 * MIB)}, status=-signal.SIGINT,
         unterbrechen=(signal.SIGINT, 16 * MIB), nur_posix=NUR_POSIX_SIGNAL),
    *[Fall("ausgabe_" + signal.Signals(s).name.lower(), args=[b"-o", b"aus.bin"], env=pw(LANG),
           dateien={"aus.bin": KLEIN}, eingabe=ZUFALLSDATEN, status=-s,
           unterbrechen=(s, MIB), nur_posix=NUR_POSIX_SIGNAL)
      for s in (signal.SIGTERM, signal.SIGHUP)],
    # Every other signal whose default ends the process, the real-time ones
    # too: the same, the temporary file gone, the target as it was.
    *[Fall("ausgabe_" + signal.Signals(s).name.lower(), args=[b"-o", b"aus.bin"], env=pw(LANG),
           dateien={"aus.bin": KLEIN}, eingabe=ZUFALLSDATEN, status=-s,
           unterbrechen=(s, MIB), nur_posix=NUR_POSIX_SIGNALE,
           nicht_unter={"qemu": QEMU_SIGNALE[s]} if s in QEMU_SIGNALE else {})
      for s in (signal.SIGQUIT, signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2, signal.SIGABRT,
                signal.SIGXCPU, signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO, signal.SIGPWR,
                signal.SIGSTKFLT, signal.SIGRTMIN, signal.SIGRTMAX)],
    Fall("ersetzen_sigalrm", args=[b"-i", b"gross.bin"], env=pw(LANG),
         dateien={"gross.bin": Gross(64 * MIB)}, status=-signal.SIGALRM,
         unterbrechen=(signal.SIGALRM, 8 * MIB), nur_posix=NUR_POSIX_SIGNALE),
    Fall("leser_geht", args=[b"gross.bin"], env=pw(TULPE), dateien={"gross.bin": Gross(16 * MIB)},
         stdout=lambda out: None, status=-signal.SIGPIPE, unterbrechen=("zu", 1),
         nur_posix=NUR_POSIX_PIPE),

    # Whatever the caller does, nothing changes that was not asked to.
    *[Fall("eingabe_zu" + name, args=args, env=pw(TULPE), dateien={"ziel.txt": KLEIN}, zu=(0,),
           nur_posix=NUR_POSIX_ZU,
           **gescheitert(b"Standardeingabe: Lesen gescheitert: Datei nicht geoeffnet"))
      for name, args in (("", [b"-o", b"ziel.txt"]), ("_strich", [b"-o", b"ziel.txt", b"-"]))],
    Fall("ausgabe_zu", args=[b"a.bin"], env=pw(TULPE), dateien={"a.bin": ALLE}, zu=(1,),
         **gescheitert(b"Standardausgabe: Schreiben gescheitert: Datei nicht geoeffnet")),
    Fall("fehler_zu", args=[b"fehlt.bin"], env=pw(TULPE), zu=(2,), status=1),
    *[Fall("ausgabe_als_" + name.decode().strip("/").replace("/", "_"),
           args=[b"-o", name, b"a.bin"],
           env=pw(TULPE), dateien={"a.bin": ALLE, "log": b"vorher\n"}, stdout_datei="log",
           danach={"a.bin": ALLE, "log": b"vorher\n" + chiffrat(TULPE, ALLE)},
           nur_posix=NUR_POSIX_KANALNAME)
      for name in (b"/dev/stdout", b"/dev/fd/1", b"/proc/self/fd/1", b"-")],

    # Any path that names an open descriptor, by what it resolves to: written
    # as that stream, in order with what else goes there and in its mode
    # (appending), a pipe or a terminal too.
    *[Fall("deskriptor_" + name, args=[b"-o", pfad, b"a.bin"], env=pw(TULPE), schale=schale,
           dateien={"a.bin": KLEIN, "log": b"vorher\n"}, nur_posix=NUR_POSIX_KANALNAME,
           danach={"a.bin": KLEIN, "log": log % chiffrat(TULPE, KLEIN)})
      for name, pfad, schale, log in (
          ("anhaengen", b"/dev/fd/3", '"$@" 3>>log', b"vorher\n%s"),
          ("in_der_reihe", b"/dev/fd/3",
           '{ echo kopf >&3; "$@"; s=$?; echo fuss >&3; exit $s; } 3>log', b"kopf\n%sfuss\n"),
          ("proc", b"/proc/self/fd/4", '"$@" 4>>log', b"vorher\n%s"),
          ("doppelter_strich", b"/dev//stdout", '{ echo kopf; "$@"; } >>log',
           b"vorher\nkopf\n%s"),
          ("punkt", b"/dev/./fd/1", '"$@" >>log', b"vorher\n%s"),
          ("verweis", b"d/aus", 'mkdir d && ln -s /dev/fd/5 d/aus && "$@" 5>>log; s=$?; '
                                'rm -r d; exit $s', b"vorher\n%s"),
          ("rohr", b"/dev/fd/3", '"$@" 3> >(cat >>log); s=$?; wait $!; exit $s',
           b"vorher\n%s"))],
    # A name of digits in an ordinary folder is a file like any other.
    *[Fall("ziffern_" + name, args=args, env=pw(TULPE), dateien=dateien,
           danach={**dateien, name_aus: chiffrat(TULPE, KLEIN)})
      for name, args, dateien, name_aus in (
          ("ausgabe", [b"-o", b"7", b"a.bin"], {"a.bin": KLEIN}, "7"),
          ("ersetzen", [b"-i", b"5"], {"5": KLEIN}, "5"))],
    Fall("deskriptor_ersetzung", args=[b"a.bin"], env=pw(TULPE),
         schale='"$@" -o >(cat >>log); s=$?; wait $!; exit $s',
         dateien={"a.bin": KLEIN, "log": b"vorher\n"}, nur_posix=NUR_POSIX_KANALNAME,
         danach={"a.bin": KLEIN, "log": b"vorher\n" + chiffrat(TULPE, KLEIN)}),
    Fall("deskriptor_terminal", args=[b"-qo", b"/dev/fd/3", b"a.bin"], env=pw(TULPE),
         schale='"$@" 3>&2', dateien={"a.bin": b"Hallo Welt!"}, terminal="fehler",
         stderr=b"Fdibj3Y`iz$", nur_posix=NUR_POSIX_KANALNAME),
    *[Fall("deskriptor_" + name, args=args, schale=schale, dateien={"a.bin": ALLE},
           nur_posix=NUR_POSIX_KANALNAME, **erwartet)
      for name, args, schale, erwartet in (
          ("ersetzen", [b"-i", b"/dev/fd/3"], '"$@" 3<a.bin',
           falsch(b"-i ersetzt keinen Deskriptor: '/dev/fd/3'")),
          ("ersetzen_stdin", [b"-i", b"/dev//stdin"], '"$@" <a.bin',
           falsch(b"-i ersetzt keinen Standardkanal: '/dev//stdin'")),
          ("als_stdin", [b"-o", b"/dev/./stdin", b"a.bin"], "",
           falsch(b"Ausgabe '/dev/./stdin' ist die Standardeingabe")),
          ("ist_eingabe", [b"-o", b"/dev/fd/3", b"a.bin"], '"$@" 3>>a.bin',
           falsch(b"Deskriptor 3 ist die Eingabedatei 'a.bin'")),
          # Closed: refused before the password is looked for.
          ("zu", [b"-o", b"/dev/fd/7", b"a.bin"], "",
           gescheitert(b"Deskriptor 7: Schreiben gescheitert: Datei nicht geoeffnet")),
          # Open for reading only: a bad call, with that reason.
          ("nur_lesbar", [b"-o", b"/dev/fd/3", b"a.bin"], '"$@" 3</dev/null',
           falsch(b"Deskriptor 3 ist nicht zum Schreiben geoeffnet")),
          ("stdout_nur_lesbar", [b"-o", b"/dev/stdout", b"a.bin"], '"$@" 1</dev/null',
           falsch(b"Standardausgabe ist nicht zum Schreiben geoeffnet")))],
    Fall("ausgabe_als_stdout_im_rohr", args=[b"-o", b"/dev/stdout"], env=pw(TULPE),
         eingabe=ALLE, stdout=chiffrat(TULPE, ALLE), nur_posix=NUR_POSIX_KANALNAME),
    Fall("ausgabe_als_stderr", args=[b"-qo/dev/stderr", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": KLEIN}, stderr=chiffrat(TULPE, KLEIN), nur_posix=NUR_POSIX_KANALNAME),
    # Closed at the start: a failure, nothing written to what holds its number.
    Fall("ausgabe_als_stderr_zu", args=[b"-qo/dev/stderr", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": KLEIN}, zu=(2,), status=1, nur_posix=NUR_POSIX_KANALNAME),
    Fall("ersetzen_stdin", args=[b"-i", b"/dev/stdin"], env=pw(TULPE), eingabe=ALLE,
         nur_posix=NUR_POSIX_KANALNAME,
         **falsch(b"-i ersetzt keinen Standardkanal: '/dev/stdin'")),
    Fall("ausgabe_als_stdin", args=[b"-o", b"/dev/fd/0", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, nur_posix=NUR_POSIX_KANALNAME,
         **falsch(b"Ausgabe '/dev/fd/0' ist die Standardeingabe")),
    # A copy onto itself would grow until the disk is full: the limit stops
    # it should the check ever fail.
    Fall("ausgabe_auf_eingabe", args=[b"g"], env=pw(TULPE), dateien={"g": ZUFALLSDATEN[:200000]},
         stdout_datei="g", nur_posix=NUR_POSIX_KANAL_ID, dateigrenze=4 * MIB,
         **falsch(b"Standardausgabe ist die Eingabedatei 'g'")),
    Fall("ausgabe_auf_standardeingabe", env=pw(TULPE), dateien={"g": ALLE}, eingabe="<g",
         stdout_datei="g", nur_posix=NUR_POSIX_KANAL_ID, dateigrenze=4 * MIB,
         **falsch(b"Standardausgabe ist dieselbe Datei wie die Standardeingabe")),
    *[Fall("grenze_" + name, args=args, env=pw(LANG), dateien={"a.bin": ZUFALLSDATEN},
           dateigrenze=MIB, nur_posix=NUR_POSIX_GRENZE, stdout_datei=log,
           danach={"a.bin": ZUFALLSDATEN,
                   **({log: chiffrat(LANG, ZUFALLSDATEN[:MIB])} if log else {})},
           **gescheitert(ziel + b": Schreiben gescheitert: Datei zu gross"))
      for name, args, ziel, log in (
          ("ausgabe", [b"-o", b"aus.bin", b"a.bin"], b"'aus.bin'", ""),
          ("ersetzen", [b"-i", b"a.bin"], b"'a.bin'", ""),
          ("standardausgabe", [b"a.bin"], b"Standardausgabe", "log"))],
    *[Fall("ersetzen_" + name, args=[b"-i", pfad], env=pw(TULPE), dateien=dateien,
           nur_posix=NUR_POSIX_GERAET,
           **falsch(b"'" + pfad + b"' ist keine regulaere Datei; -i ersetzt nur solche"))
      for name, pfad, dateien in (("fifo", b"f", {"f": FIFO}), ("null", b"/dev/null", {}),
                                  ("zero", b"/dev/zero", {}))],
    Fall("ersetzen_mit_zweitem_namen", args=[b"-i", b"a.bin", b"c.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "b.bin": ("hart", "a.bin"), "c.bin": KLEIN},
         danach={"a.bin": ALLE, "b.bin": ALLE, "c.bin": chiffrat(TULPE, KLEIN)},
         **gescheitert(b"'a.bin' hat 2 Namen (harte Verweise) und bleibt unveraendert; -f "
                       b"ersetzt sie trotzdem, die anderen Namen behalten dann den alten "
                       b"Inhalt")),
    Fall("ersetzen_erzwungen", args=[b"-fi", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "b.bin": ("hart", "a.bin")},
         danach={"a.bin": chiffrat(TULPE, ALLE), "b.bin": ALLE}),
    Fall("ersetzen_behaelt_besitzer", args=[b"-i", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, rechte={"a.bin": 0o640}, besitzer={"a.bin": ("nobody", "nogroup")},
         danach={"a.bin": chiffrat(TULPE, ALLE)}, danach_rechte={"a.bin": 0o640},
         danach_besitzer={"a.bin": "nobody"}, nur_posix=NUR_POSIX_RECHTE),
    Fall("ersetzen_fremder_besitzer", args=[b"-i", b"w/a.bin"], env=pw(TULPE),
         dateien={"w": VERZEICHNIS, "w/a.bin": ALLE}, rechte={"w": 0o777, "w/a.bin": 0o664},
         besitzer={"w/a.bin": ("root", "nogroup")}, als_nobody=True, nur_posix=NUR_POSIX_RECHTE,
         danach={"w": VERZEICHNIS, "w/a.bin": chiffrat(TULPE, ALLE)},
         danach_rechte={"w/a.bin": 0o664}, danach_besitzer={"w/a.bin": "nobody"},
         stderr=b"pwdkrypt: 'w/a.bin': Besitzer und Gruppe bleiben nicht erhalten: Vorgang nicht "
                b"erlaubt; die Datei gehoert nun dem Aufrufer\n"),
    *[Fall("nicht_schreibbar_" + name, args=args, env=pw(TULPE), als_nobody=True,
           dateien={"w": VERZEICHNIS, "w/a.bin": ALLE, "w/b.bin": KLEIN},
           rechte={"w": 0o777, "w/a.bin": 0o644, "w/b.bin": 0o644}, nur_posix=NUR_POSIX_RECHTE,
           **gescheitert(ziel + b": Oeffnen zum Schreiben gescheitert: Zugriff verweigert"))
      for name, args, ziel in (("ersetzen", [b"-i", b"w/a.bin"], b"'w/a.bin'"),
                               ("ausgabe", [b"-o", b"w/b.bin", b"w/a.bin"], b"'w/b.bin'"))],
    *[Fall("langer_name_" + name, args=args, env=pw(TULPE), dateien={"n" * 255: ALLE},
           danach={"n" * 255: ALLE, **danach})
      for name, args, danach in (
          ("ersetzen", [b"-i", b"n" * 255], {"n" * 255: chiffrat(TULPE, ALLE)}),
          ("ausgabe", [b"-o", b"m" * 255, b"n" * 255], {"m" * 255: chiffrat(TULPE, ALLE)}))],
    *[Fall("verweisschleife_" + name, args=args, env=pw(TULPE),
           dateien={"a.bin": ALLE, "l1": ("weich", "l2"), "l2": ("weich", "l1")},
           nur_posix=NUR_POSIX_VERWEIS,
           **gescheitert(b"'l1': " + was + b" gescheitert: zu viele Ebenen symbolischer Verweise"))
      for name, args, was in (("eingabe", [b"l1"], b"Oeffnen"),
                              ("ausgabe", [b"-o", b"l1", b"a.bin"], b"Aufloesen"))],
    Fall("verweis_ins_leere", args=[b"-o", b"l", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "d": VERZEICHNIS, "l": ("weich", "d/neu.bin")},
         danach={"a.bin": ALLE, "d": VERZEICHNIS, "l": ("weich", "d/neu.bin"),
                 "d/neu.bin": chiffrat(TULPE, ALLE)}, nur_posix=NUR_POSIX_VERWEIS),
    # A relative link counts from its own folder: the file it names there
    # changes, nothing appears beside the caller, the link stays.
    *[Fall("verweis_im_ordner_" + name, args=args, env=pw(TULPE),
           dateien={"a.bin": ALLE, "sub": VERZEICHNIS, "sub/ziel.txt": KLEIN,
                    "sub/verweis": ("weich", "ziel.txt")},
           danach={"a.bin": ALLE, "sub": VERZEICHNIS, "sub/ziel.txt": chiffrat(TULPE, klar),
                   "sub/verweis": ("weich", "ziel.txt")}, nur_posix=NUR_POSIX_VERWEIS)
      for name, args, klar in (("ersetzen", [b"-i", b"sub/verweis"], KLEIN),
                               ("ausgabe", [b"-o", b"sub/verweis", b"a.bin"], ALLE))],
    # 40 links are followed, as the system follows them; the 41st is not.
    Fall("verweise_40", args=[b"-i", b"l0"], env=pw(TULPE),
         dateien={"ziel.txt": KLEIN, **kette(40, "ziel.txt")},
         danach={"ziel.txt": chiffrat(TULPE, KLEIN), **kette(40, "ziel.txt")},
         nur_posix=NUR_POSIX_VERWEIS),
    Fall("verweise_41", args=[b"-o", b"l0", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "ziel.txt": KLEIN, **kette(41, "ziel.txt")},
         nur_posix=NUR_POSIX_VERWEIS,
         **gescheitert(b"'l0': Aufloesen gescheitert: zu viele Ebenen symbolischer Verweise")),
    *[Fall("kein_verzeichnis_" + name, args=args, env=pw(TULPE), dateien={"a.bin": ALLE},
           **gescheitert(b"'a.bin/x': " + was + b" gescheitert: ist kein Verzeichnis"))
      for name, args, was in (("eingabe", [b"a.bin/x"], b"Oeffnen"),
                              ("ausgabe", [b"-o", b"a.bin/x", b"a.bin"], b"Anlegen"))],
    Fall("ausgabeordner_fehlt", args=[b"-o", b"fehlt/x", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE},
         **gescheitert(b"'fehlt/x': Anlegen gescheitert: Datei oder Verzeichnis nicht gefunden")),
    # The password is asked only when nothing else stands in the way.
    Fall("erst_pruefen_dann_fragen", args=[b"-i", b"fehlt.bin"],
         **gescheitert(b"'fehlt.bin': Oeffnen gescheitert: Datei oder Verzeichnis nicht gefunden")),
    Fall("leerer_name", args=[b""], env=pw(TULPE),
         **gescheitert(b"'': Oeffnen gescheitert: Datei oder Verzeichnis nicht gefunden")),

    Fall("name_zu_lang", args=[b"n" * 300], env=pw(TULPE),
         **gescheitert(b"'" + b"n" * 300 + b"': Oeffnen gescheitert: Dateiname zu lang")),
    # A name is shown up to 1024 bytes, then cut with its mark.
    Fall("name_gekuerzt", args=[LANGER_PFAD], env=pw(TULPE),
         **gescheitert(b"'" + LANGER_PFAD[:1024] + b"...': Oeffnen gescheitert: Datei oder "
                       b"Verzeichnis nicht gefunden")),
    # Several files with -i: each its own stream; a failure stops none of the others.
    Fall("mehrere_dateien", args=[b"-i", b"a.bin", b"b.bin", b"c.bin"], env=pw(LANG),
         dateien={"a.bin": ALLE, "b.bin": ZUFALLSDATEN, "c.bin": KLEIN},
         danach={"a.bin": chiffrat(LANG, ALLE), "b.bin": chiffrat(LANG, ZUFALLSDATEN),
                 "c.bin": chiffrat(LANG, KLEIN)}),
    Fall("mehrere_eine_fehlt", args=[b"-i", b"a.bin", b"fehlt.bin", b"c.bin"], env=pw(LANG),
         dateien={"a.bin": ALLE, "c.bin": KLEIN},
         danach={"a.bin": chiffrat(LANG, ALLE), "c.bin": chiffrat(LANG, KLEIN)},
         **gescheitert(b"'fehlt.bin': Oeffnen gescheitert: Datei oder Verzeichnis nicht gefunden")),
    Fall("mehrere_eine_unlesbar", args=[b"-i", b"w/a.bin", b"w/b.bin"], env=pw(LANG),
         dateien={"w": VERZEICHNIS, "w/a.bin": ALLE, "w/b.bin": KLEIN},
         rechte={"w": 0o777, "w/a.bin": 0o666, "w/b.bin": 0o222}, als_nobody=True,
         besitzer={"w/a.bin": ("nobody", "nogroup"), "w/b.bin": ("nobody", "nogroup")},
         danach={"w": VERZEICHNIS, "w/a.bin": chiffrat(LANG, ALLE), "w/b.bin": KLEIN},
         nur_posix=NUR_POSIX_RECHTE,
         **gescheitert(b"'w/b.bin': Oeffnen gescheitert: Zugriff verweigert")),
    *[Fall("dieselbe_datei_zweimal_" + name, args=[schalter, b"a.bin", zweit], env=pw(TULPE),
           dateien={"a.bin": ALLE, "b.bin": ("hart", "a.bin")},
           **falsch(b"'" + zweit + b"' ist dieselbe Datei wie 'a.bin'"))
      for name, schalter, zweit in (("pfad", b"-i", b"./a.bin"), ("verweis", b"-i", b"b.bin"),
                                    ("verweis_erzwungen", b"-fi", b"b.bin"))],

    # -i opens, changes and commits one file at a time: any number of files
    # under a small limit of descriptors, and memory that grows by the names
    # alone (argument, pointer, state and identity, some 130 bytes a name;
    # a job of its own was 12 KiB), against a run on the first 100.
    Fall("ersetzen_viele_wenige_griffe", args=[b"-qi"] + [n.encode() for n in VIELE[:700]],
         env=pw(TULPE), dateien={n: n.encode() for n in VIELE[:700]}, offene_dateien=256,
         danach={n: chiffrat(TULPE, n.encode()) for n in VIELE[:700]}),
    # Room for each argument as a file comes from the heap before the first
    # is read: 150001 arguments want some 17 MB there, which a space of
    # 16 MB, where the program itself fits, does not give.
    Fall("kein_speicher_fuer_argumente", args=[b"-q"] * 150000, adressraum=16 << 20,
         status=1, stderr=b"pwdkrypt: kein Speicher fuer 150001 Argumente\n",
         nur_posix="Windows kennt keine Grenze des Adressraums",
         nicht_unter={"qemu": "der Emulator selbst braucht mehr Adressraum",
                      "asan": "AddressSanitizer legt Schattenspeicher an",
                      "tsan": "ThreadSanitizer legt Schattenspeicher an"}),
    # With -z too, every one of them refused: each for its own reason, none
    # for want of a descriptor.
    Fall("zeilen_viele_abgelehnt_wenige_griffe", args=[b"-qzi"] + [n.encode() for n in VIELE[:300]],
         env=pw(TULPE), dateien={n: b"a\0" + n.encode() + b"\n" for n in VIELE[:300]},
         offene_dateien=256, status=1,
         stderr=b"".join(b"pwdkrypt: '%s': Zeile 1 enthaelt ein Nullbyte; sie liesse sich nicht "
                         b"zeilenweise zuruecklesen, nichts weiter geschrieben\n" % n.encode()
                         for n in VIELE[:300])),
    Fall("ersetzen_viele_speicher", args=[b"-qi"] + [n.encode() for n in VIELE],
         env=pw(TULPE), dateien={n: n.encode() for n in VIELE}, speicher=(100, 512),
         nicht_unter={"asan": "AddressSanitizer haelt freigegebenen Speicher zurueck",
                      "tsan": "ThreadSanitizer legt Schattenspeicher an"},
         danach={n: chiffrat(TULPE, n.encode()) for n in VIELE}),
    # A folder among them is passed over as a missing file is.
    Fall("ersetzen_mit_ordner", args=[b"-i", b"a.bin", b"d", b"c.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "d": VERZEICHNIS, "c.bin": KLEIN},
         danach={"a.bin": chiffrat(TULPE, ALLE), "d": VERZEICHNIS, "c.bin": chiffrat(TULPE, KLEIN)},
         **gescheitert(b"'d': Oeffnen gescheitert: ist ein Verzeichnis")),

    # While -i works on a file (held before its rename by a delayed fsync),
    # the file stays locked, and a change of it meanwhile keeps it as it now
    # is: the temporary file goes, exit 1.
    *[Fall("waehrenddessen_" + name, args=[b"-i", b"a.bin"], env=pw(TULPE),
           dateien={"a.bin": ALLE}, strace=HALTEN, waehrenddessen=(was, "a.bin", b"NEU"),
           nur_posix=NUR_POSIX_STRACE, danach={"a.bin": nachher},
           **gescheitert(b"'a.bin': die Datei hat sich waehrend des Laufs geaendert (" + grund
                         + b"); sie bleibt, wie sie jetzt ist"))
      for name, was, nachher, grund in (
          ("angehaengt", "anhaengen", ALLE + b"NEU", b"Groesse"),
          ("ueberschrieben", "ueberschreiben", b"NEU" + ALLE[3:], b"Aenderungszeit"),
          ("ersetzt", "ersetzen", b"NEU", b"eine andere Datei unter dem Namen"))],
    # Without strace (and under Wine): while a large file is still being
    # read and written, a second run is refused, and an append keeps the
    # file as it then is.
    Fall("waehrenddessen_gross", args=[b"-i", b"gross.bin"], env=pw(LANG),
         dateien={"gross.bin": Gross(512 * MIB)},
         waehrenddessen=(("zweiter", "gross.bin", [b"-i", b"gross.bin"], 1,
                          b"pwdkrypt: 'gross.bin': die Datei ist von einem anderen Prozess "
                          b"gesperrt; sie bleibt unveraendert\n"),
                         ("anhaengen", "gross.bin", b"NEU")),
         danach={"gross.bin": Gross(512 * MIB, anhang=b"NEU")},
         nicht_unter={"wine": "unter Wine endet der zweite Lauf neben dem ersten nicht verlaesslich "
                              "gleich: mal ist er abgewiesen, mal laeuft er durch, mal haengt der "
                              "erste Lauf"},
         **gescheitert(b"'gross.bin': die Datei hat sich waehrend des Laufs geaendert (Groesse); "
                       b"sie bleibt, wie sie jetzt ist")),
    # While the password is awaited (through a descriptor, late), another
    # process changes a file of -i or the target of -o: that file is left as
    # the other left it, with what changed, and the others are changed; no
    # link is followed, no FIFO waited for, nothing else opened for writing.
    *[Fall("beim_warten_" + name, args=args + [b"--passwort-fd={fd}"], passwort_fd=TULPE + b"\n",
           dateien={"w": VERZEICHNIS, "w/b": KLEIN, "w/a.bin": ALLE, "w/c": ZUFALLSDATEN[:999]},
           rechte={"w": 0o777}, besitzer={n: ("nobody", "nogroup") for n in ("w/b", "w/a.bin", "w/c")},
           beim_warten=schritt, als_nobody=True, frist=30, nur_posix=NUR_POSIX_FD,
           danach={"w": VERZEICHNIS, "w/a.bin": chiffrat(TULPE, ALLE), "w/c": ZUFALLSDATEN[:999],
                   **danach}, danach_rechte=rechte,
           **gescheitert(b"'w/" + datei + b"': die Datei hat sich waehrend des Laufs geaendert ("
                         + grund + b"); sie bleibt, wie sie jetzt ist"))
      for name, args, schritt, danach, rechte, datei, grund in (
          ("verweis_auf_null", [b"-i", b"w/b", b"w/a.bin"], ("verweis", "w/b", "/dev/null"),
           {"w/b": ("weich", "/dev/null")}, {}, b"b", b"ein symbolischer Verweis unter dem Namen"),
          ("verweis_auf_datei", [b"-i", b"w/b", b"w/a.bin"], ("verweis", "w/b", "c"),
           {"w/b": ("weich", "c")}, {}, b"b", b"ein symbolischer Verweis unter dem Namen"),
          ("fifo", [b"-i", b"w/b", b"w/a.bin"], ("fifo", "w/b"), {"w/b": FIFO}, {}, b"b",
           b"eine benannte Leitung unter dem Namen"),
          ("ordner", [b"-i", b"w/b", b"w/a.bin"], ("ordner", "w/b"), {"w/b": VERZEICHNIS}, {},
           b"b", b"ein Verzeichnis unter dem Namen"),
          ("harter_verweis", [b"-i", b"w/b", b"w/a.bin"], ("hart", "w/b", "w/c"),
           {"w/b": ("hart", "w/c")}, {}, b"b", b"eine andere Datei unter dem Namen"),
          ("umbenannt", [b"-i", b"w/b", b"w/a.bin"], ("ersetzen", "w/b", b"NEU"), {"w/b": b"NEU"},
           {}, b"b", b"eine andere Datei unter dem Namen"),
          ("angehaengt", [b"-i", b"w/b", b"w/a.bin"], ("anhaengen", "w/b", b"NEU"),
           {"w/b": KLEIN + b"NEU"}, {}, b"b", b"Groesse"),
          ("gekuerzt", [b"-i", b"w/b", b"w/a.bin"], ("kuerzen", "w/b", 5), {"w/b": KLEIN[:5]},
           {}, b"b", b"Groesse"),
          ("rechte", [b"-i", b"w/b", b"w/a.bin"], ("rechte", "w/b", 0o600), {"w/b": KLEIN},
           {"w/b": 0o600}, b"b", b"Statusaenderung"),
          ("ausgabe_angehaengt", [b"-o", b"w/b", b"w/c"], ("anhaengen", "w/b", b"NEU"),
           {"w/b": KLEIN + b"NEU", "w/a.bin": ALLE}, {}, b"b", b"Groesse"),
          ("ausgabe_angelegt", [b"-o", b"w/neu", b"w/c"], ("ersetzen", "w/neu", b"NEU"),
           {"w/b": KLEIN, "w/neu": b"NEU", "w/a.bin": ALLE}, {}, b"neu", b"neu angelegt"))],
    # A name swapped in the moment before the move (strace holds the rename
    # at its entry): the move takes only the file first seen, or no file
    # where none was, and leaves another as it is.
    *[Fall("waehrenddessen_beim_umbenennen_" + name, args=args, env=pw(TULPE),
           dateien={"b": KLEIN, "c": ALLE}, strace="rename,renameat2:delay_enter=2000000:when=1",
           waehrenddessen=(("im_aufruf", ("rename", "renameat2")), schritt), nur_posix=NUR_POSIX_STRACE, danach={"c": ALLE, **danach},
           **gescheitert(b"'" + ziel + b"': die Datei hat sich waehrend des Laufs geaendert ("
                         + grund + b"); sie bleibt, wie sie jetzt ist"))
      for name, args, schritt, danach, ziel, grund in (
          ("verweis", [b"-i", b"b"], ("verweis", "b", "c"), {"b": ("weich", "c")}, b"b",
           b"ein symbolischer Verweis unter dem Namen"),
          ("angelegt", [b"-o", b"neu", b"b"], ("ersetzen", "neu", b"NEU"),
           {"b": KLEIN, "neu": b"NEU"}, b"neu", b"neu angelegt"))],
    # Two runs over overlapping lists, each holding the file it works on:
    # the second changes s, which the first has not reached, and is refused
    # a.bin; the first leaves s as the second left it. Each file changes
    # once.
    Fall("zwei_laeufe_ueber_kreuz", args=[b"-i", b"a.bin", b"s"], env=pw(TULPE),
         dateien={"a.bin": ALLE, "s": KLEIN}, strace=HALTEN, nur_posix=NUR_POSIX_STRACE,
         waehrenddessen=("zweiter", "a.bin", [b"-i", b"s", b"a.bin"], 1,
                         b"pwdkrypt: 'a.bin': die Datei ist von einem anderen Prozess gesperrt; "
                         b"sie bleibt unveraendert\n"),
         danach={"a.bin": chiffrat(TULPE, ALLE), "s": chiffrat(TULPE, KLEIN)},
         **gescheitert(b"'s': die Datei hat sich waehrend des Laufs geaendert (eine andere Datei "
                       b"unter dem Namen); sie bleibt, wie sie jetzt ist")),
    # A second run on the same file meanwhile is refused at once.
    Fall("waehrenddessen_zweiter_lauf", args=[b"-i", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, strace=HALTEN, nur_posix=NUR_POSIX_STRACE,
         waehrenddessen=("zweiter", "a.bin", [b"-i", b"a.bin"], 1,
                         b"pwdkrypt: 'a.bin': die Datei ist von einem anderen Prozess gesperrt; "
                         b"sie bleibt unveraendert\n"),
         danach={"a.bin": chiffrat(TULPE, ALLE)}),

    # The target's folder is checked before the password is asked: with no
    # password and no terminal, the run ends on the folder (exit 1), not on
    # the missing password (exit 2).
    *[Fall("ordner_" + name, args=args, env=env, dateien={"a.bin": ALLE, "zu": VERZEICHNIS,
                                                          "zu/a.bin": ALLE},
           rechte={"a.bin": 0o644, "zu": modus, "zu/a.bin": 0o666}, als_nobody=True,
           nur_posix=NUR_POSIX_RECHTE, **gescheitert(ziel + b": " + meldung))
      for name, args, env, modus, ziel, meldung in (
          ("ohne_schreibrecht", [b"-i", b"zu/a.bin"], {}, 0o555, b"'zu/a.bin'",
           b"Anlegen der Zwischendatei gescheitert: Zugriff verweigert"),
          ("ohne_schreibrecht_neu", [b"-o", b"zu/neu.bin", b"a.bin"], {}, 0o555, b"'zu/neu.bin'",
           b"Anlegen der Zwischendatei gescheitert: Zugriff verweigert"),
          ("ohne_suchrecht", [b"-o", b"zu/neu.bin", b"a.bin"], {}, 0o666, b"'zu/neu.bin'",
           b"Oeffnen gescheitert: Zugriff verweigert"),
          # In a sticky folder only the owner of the file or of the folder
          # may rename over it, and no message tells of an owner not set.
          ("sticky", [b"-i", b"zu/a.bin"], {}, 0o1777, b"'zu/a.bin'",
           b"Ersetzen gescheitert: Vorgang nicht erlaubt"),
          ("sticky_mit_passwort", [b"-i", b"zu/a.bin"], pw(TULPE), 0o1777, b"'zu/a.bin'",
           b"Ersetzen gescheitert: Vorgang nicht erlaubt"))],
    # A read-only file system, mounted so for the run.
    Fall("ordner_nur_lesbar", args=[b"-o", b"ro/neu.bin", b"a.bin"],
         dateien={"a.bin": ALLE, "ro": VERZEICHNIS}, nur_lesbar="ro", nur_posix=NUR_POSIX_RECHTE,
         **gescheitert(b"'ro/neu.bin': Anlegen der Zwischendatei gescheitert: Dateisystem nur "
                       b"lesbar")),
    # An owner that could not be kept is told only of a file in place.
    Fall("fremder_besitzer_sichern_scheitert", args=[b"-i", b"w/a.bin"], env=pw(TULPE),
         dateien={"w": VERZEICHNIS, "w/a.bin": ALLE}, rechte={"w": 0o777, "w/a.bin": 0o666},
         als_nobody=True, strace="fsync:error=EIO", nur_posix=NUR_POSIX_STRACE,
         **gescheitert(b"'w/a.bin': Sichern gescheitert: Ein-/Ausgabefehler")),

    # Extended attributes and ACLs go with -i to the new file; one that the
    # caller may not set is named.
    Fall("ersetzen_behaelt_attribute", args=[b"-i", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, attribute={"a.bin": [
             ["setfattr", "-n", "user.farbe", "-v", "blau"],
             ["setfacl", "-m", "u:nobody:r,g:nogroup:rw"]]},
         danach={"a.bin": chiffrat(TULPE, ALLE)}, danach_rechte={"a.bin": 0o664},
         danach_attribute={"a.bin": ("user.farbe", "system.posix_acl_access")},
         nur_posix=NUR_POSIX_ATTRIBUTE),
    Fall("attribut_verloren", args=[b"-i", b"w/a.bin"], env=pw(TULPE),
         dateien={"w": VERZEICHNIS, "w/a.bin": ALLE}, rechte={"w": 0o777, "w/a.bin": 0o666},
         attribute={"w/a.bin": [["setfattr", "-n", "user.farbe", "-v", "blau"],
                                ["setfattr", "-n", "security.capability", "-v", FAEHIGKEIT]]},
         als_nobody=True, nur_posix=NUR_POSIX_ATTRIBUTE,
         danach={"w": VERZEICHNIS, "w/a.bin": chiffrat(TULPE, ALLE)},
         danach_attribute={"w/a.bin": ("user.farbe",)},
         stderr=b"pwdkrypt: 'w/a.bin': Besitzer und Gruppe bleiben nicht erhalten: Vorgang nicht "
                b"erlaubt; die Datei gehoert nun dem Aufrufer\n"
                b"pwdkrypt: 'w/a.bin': erweiterte Attribute bleiben nicht erhalten: "
                b"security.capability (Vorgang nicht erlaubt)\n"),

    # -f replaces the caller's own read-only file, its rights kept (under
    # Wine the read-only mark); not another's.
    Fall("erzwungen_schreibgeschuetzt", args=[b"-fi", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, rechte={"a.bin": 0o444},
         danach={"a.bin": chiffrat(TULPE, ALLE)}, danach_rechte={"a.bin": 0o444}),
    *[Fall("erzwungen_schreibgeschuetzt_" + name, args=[b"-fi", b"w/a.bin"], env=pw(TULPE),
           dateien={"w": VERZEICHNIS, "w/a.bin": ALLE}, rechte={"w": 0o777, "w/a.bin": 0o444},
           besitzer={"w/a.bin": (nutzer, "nogroup")}, als_nobody=True, nur_posix=NUR_POSIX_RECHTE,
           danach_rechte={"w/a.bin": 0o444}, **erwartet)
      for name, nutzer, erwartet in (
          ("eigen", "nobody", dict(danach={"w": VERZEICHNIS, "w/a.bin": chiffrat(TULPE, ALLE)})),
          ("fremd", "root", gescheitert(b"'w/a.bin': Oeffnen zum Schreiben gescheitert: Zugriff "
                                        b"verweigert")))],

    # Conventions users bring.
    *[Fall("kurz_" + name, args=args, env=pw(TULPE), dateien={"a.bin": ALLE},
           danach={"a.bin": ALLE, "aus.bin": chiffrat(TULPE, ALLE)})
      for name, args in (("angehaengt", [b"-oaus.bin", b"a.bin"]),
                         ("gebuendelt", [b"-qoaus.bin", b"a.bin"]),
                         ("getrennt", [b"-qo", b"aus.bin", b"a.bin"]))],
    Fall("kurz_gebuendelt_ersetzen", args=[b"-qi", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, danach={"a.bin": chiffrat(TULPE, ALLE)}),
    Fall("kurz_unbekannt", args=[b"-qx", b"a.bin"], env=pw(TULPE), dateien={"a.bin": ALLE},
         **falsch(b"unbekannte Option '-x' in '-qx'")),
    Fall("help", args=[b"--help"], stdout=hilfe_pruefen),
    # A long option cut to a prefix that names one option, or only options
    # of one meaning (--hilfe and --help).
    *[Fall("abgekuerzt_" + name, args=args, env=pw(TULPE), dateien={"a.bin": ALLE},
           danach={"a.bin": ALLE, "aus.bin": chiffrat(TULPE, ALLE)})
      for name, args in (("mit_gleich", [b"--ausg=aus.bin", b"a.bin"]),
                         ("getrennt", [b"--r", b"--a", b"aus.bin", b"a.bin"]))],
    Fall("abgekuerzt_ersetzen", args=[b"--ers", b"--erz", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, danach={"a.bin": chiffrat(TULPE, ALLE)}),
    *[Fall("abgekuerzt_" + name, args=[arg, b"--unsinn"], stdout=hilfe_pruefen)
      for name, arg in (("hilfe", b"--hil"), ("h", b"--h"))],
    Fall("abgekuerzte_version", args=[b"--v"], stdout=VERSION),
    Fall("neue_ausgabe_rechte_der_eingabe", args=[b"-o", b"aus.bin", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, rechte={"a.bin": 0o600},
         danach={"a.bin": ALLE, "aus.bin": chiffrat(TULPE, ALLE)},
         danach_rechte={"a.bin": 0o600, "aus.bin": 0o600}),
    Fall("passwort_fd", args=[b"--passwort-fd={fd}", b"a.bin"], dateien={"a.bin": ALLE},
         passwort_fd=LANG + b"\r\nzweite Zeile\n", stdout=chiffrat(LANG, ALLE),
         nur_posix=NUR_POSIX_FD),
    Fall("passwort_fd_getrennt", args=[b"--passwort-fd", b"{fd}", b"-o", b"aus.bin", b"a.bin"],
         env=pw(b"falsch"), dateien={"a.bin": ALLE}, passwort_fd=SIEBEN,
         danach={"a.bin": ALLE, "aus.bin": chiffrat(SIEBEN, ALLE)}, nur_posix=NUR_POSIX_FD),
    Fall("passwort_fd_null", args=[b"--passwort-fd=0", b"a.bin"], dateien={"a.bin": ALLE},
         eingabe=SIEBEN + b"\n", stdout=chiffrat(SIEBEN, ALLE)),
    Fall("passwort_fd_null_mit_daten", args=[b"--passwort-fd=0"], eingabe=SIEBEN + b"\n",
         **falsch(b"--passwort-fd 0 ist die Standardeingabe, aus der schon die Daten kommen")),
    Fall("passwort_fd_zu", args=[b"--passwort-fd", b"77", b"a.bin"], dateien={"a.bin": ALLE},
         nur_posix=NUR_POSIX_FD,
         **gescheitert(b"Deskriptor 77: Lesen gescheitert: Datei nicht geoeffnet")),
    # A descriptor closed at the start is the one the input file takes.
    Fall("passwort_fd_zu_wird_eingabe", args=[b"--passwort-fd", b"3", b"a.bin"],
         env=pw(TULPE), dateien={"a.bin": ALLE}, nur_posix=NUR_POSIX_FD,
         **gescheitert(b"Deskriptor 3: Lesen gescheitert: Datei nicht geoeffnet")),
    Fall("passwort_fd_keine_zahl", args=[b"--passwort-fd=drei", b"a.bin"],
         dateien={"a.bin": ALLE},
         **falsch(b"Option --passwort-fd braucht eine Deskriptornummer, nicht 'drei'")),
    Fall("frage_zweimal", args=[b"-i", b"a.bin"], dateien={"a.bin": ALLE}, terminal="frage",
         antwort=(SIEBEN + b"\n", SIEBEN + b"\n"), danach={"a.bin": chiffrat(SIEBEN, ALLE)},
         nur_posix=NUR_POSIX_FRAGE),
    Fall("frage_zweimal_verschieden", args=[b"-i", b"a.bin"], dateien={"a.bin": ALLE},
         terminal="frage", antwort=(SIEBEN + b"\n", b"siebem!\n"), nur_posix=NUR_POSIX_FRAGE,
         **gescheitert(b"die beiden Passwoerter stimmen nicht ueberein; nichts geaendert")),

    # Faults laid over the system calls by a preloaded library.
    *[Fall("kurz_geschrieben_" + name, args=args, env=pw(LANG), dateien={"a.bin": ZUFALLSDATEN},
           eingriff={"PWD_KURZ": "300"}, **erwartet)
      for name, args, erwartet in (
          ("standardausgabe", [b"a.bin"], dict(stdout=chiffrat(LANG, ZUFALLSDATEN))),
          ("ausgabe", [b"-o", b"aus.bin", b"a.bin"],
           dict(danach={"a.bin": ZUFALLSDATEN, "aus.bin": chiffrat(LANG, ZUFALLSDATEN)})),
          ("rohr", [b"-q"], dict(eingabe=ZUFALLSDATEN, stdout=chiffrat(LANG, ZUFALLSDATEN))))],
    *[Fall("schliessen_" + name, args=args, env=pw(TULPE), dateien={"a.bin": ALLE, "aus.bin": KLEIN},
           eingriff={"PWD_SCHLIESSEN": "EIO"},
           **gescheitert(ziel + b": Schliessen gescheitert: Ein-/Ausgabefehler"))
      for name, args, ziel in (("ersetzen", [b"-i", b"a.bin"], b"'a.bin'"),
                               ("ausgabe", [b"-o", b"aus.bin", b"a.bin"], b"'aus.bin'"))],
    Fall("schliessen_unterbrochen", args=[b"-i", b"a.bin"], env=pw(TULPE), dateien={"a.bin": ALLE},
         eingriff={"PWD_SCHLIESSEN": "EINTR"}, danach={"a.bin": chiffrat(TULPE, ALLE)}),
    # The file is in place when its folder cannot be opened to sync it.
    Fall("verzeichnis_sichern_scheitert", args=[b"-i", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, eingriff={"PWD_ORDNER": "EACCES"},
         danach={"a.bin": chiffrat(TULPE, ALLE)},
         **gescheitert(b"'a.bin': Sichern des Verzeichnisses gescheitert: Zugriff verweigert; "
                       b"die Datei steht schon an ihrem Platz")),
    # A failed sync of the folder, once the file is in place, says so; a file
    # system that cannot sync folders (EINVAL) is no failure.
    Fall("verzeichnis_sync_scheitert", args=[b"-i", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, strace="fsync:error=EIO", strace_datei=".",
         nur_posix=NUR_POSIX_STRACE, danach={"a.bin": chiffrat(TULPE, ALLE)},
         **gescheitert(b"'a.bin': Sichern des Verzeichnisses gescheitert: Ein-/Ausgabefehler; "
                       b"die Datei steht schon an ihrem Platz")),
    Fall("verzeichnis_sync_unmoeglich", args=[b"-i", b"a.bin"], env=pw(TULPE),
         dateien={"a.bin": ALLE}, strace="fsync:error=EINVAL", strace_datei=".",
         nur_posix=NUR_POSIX_STRACE, danach={"a.bin": chiffrat(TULPE, ALLE)}),
    # A failed write of the writer thread: nothing is written after it.
    Fall("nichts_nach_dem_fehler", args=[b"-o", b"f", b"a.bin"], env=pw(LANG),
         dateien={"a.bin": ZUFALLSDATEN, "f": FIFO}, eingriff={"PWD_ROHRFEHLER": "3"},
         rohr_leser="f", rohr_inhalt=chiffrat(LANG, ZUFALLSDATEN[: 2 * BLOCK_GROESSE]),
         **gescheitert(b"'f': Schreiben gescheitert: Ein-/Ausgabefehler")),
    # A password line whose LF comes in a later read than its CR.
    Fall("passwort_in_stuecken", args=[b"--passwort-fd={fd}", b"a.bin"], dateien={"a.bin": ALLE},
         passwort_fd=(b"q" * 255 + b"\r", b"\nzweite\n"), stdout=chiffrat(b"q" * 255, ALLE),
         nur_posix=NUR_POSIX_FD),
    # The writer thread only where the process may use a second processor.
    *[Fall("faeden_" + name, args=[b"-o", b"aus.bin", b"a.bin"], env=pw(LANG),
           dateien={"a.bin": ZUFALLSDATEN}, prozessoren=cpus, faeden=n, nur_posix=NUR_POSIX_STRACE,
           nicht_unter={"tsan": "ThreadSanitizer startet einen Faden fuer sich",
                        "asan": "LeakSanitizer arbeitet nicht unter strace"},
           danach={"a.bin": ZUFALLSDATEN, "aus.bin": chiffrat(LANG, ZUFALLSDATEN)})
      for name, cpus, n in (("ein_prozessor", "0", 0), ("zwei_prozessoren", "0,1", 1))],

    # --zeilen: each line as a string of its own, as pwdtest.txt holds them.
    *[zeilen_fall("zeilen_" + name, TULPE, daten) for name, daten in (
        ("lf", b"Hallo Welt!\nzweite Zeile\n"),
        ("crlf", b"Hallo Welt!\r\nzweite Zeile\r\n"),
        ("gemischt", b"eins\r\nzwei\ndrei\r\n\r\n\nvier"),
        ("leer", b""),
        ("nur_zeilenenden", b"\n\r\n\n"),
        ("ohne_letztes_ende", b"eins\nzwei"),
        ("hohe_bytes", TEXT + b"\r\n" + TEXT),
        ("lang", LANG * 1200 + b"\r\n" + LANG * 5 + b"\n"),
        ("nullbyte_in_zeile", b"eins\nzw\0ei\ndrei\n"),
        ("ergebnis_nullbyte", b"eins\n" + bytes([maske(TULPE, 0)]) + b"x\ndrei\n"),
        ("letzte_ohne_ende_abgelehnt", b"eins\nzwei\n" + bytes([maske(TULPE, 0)])),
        ("ergebnis_lf", b"eins\nzw" + bytes([0x0A ^ maske(TULPE, 2)]) + b"i\n"),
        ("ergebnis_cr_am_ende", b"eins\r\nzwei\r\ndr" + bytes([0x0D ^ maske(TULPE, 2)]) + b"\r\n"))],
    # The CR of a CR LF as the last byte that fits in the buffer.
    zeilen_fall("zeilen_cr_an_der_grenze", TULPE,
                (LANG * 1100)[: 2 * BLOCK_GROESSE - 1] + b"\r\nzwei\n"),
    # A line that fills the buffer but for the CR of its CR LF, and whose own
    # last byte became a CR: refused, though its LF comes in the next read.
    zeilen_fall("zeilen_cr_am_ende_an_der_grenze", TULPE,
                (LANG * 1100)[: 2 * BLOCK_GROESSE - 2]
                + bytes([0x0D ^ maske(TULPE, 2 * BLOCK_GROESSE - 2)]) + b"\r\nzwei\n",
                stdout=chiffrat(TULPE, (LANG * 1100)[: 2 * BLOCK_GROESSE - 2]) + b"\r"),
    # An empty line after a line longer than the buffer whose last byte in
    # it became a CR: the CR belonged to the long line, the empty one passes.
    zeilen_fall("zeilen_leer_nach_langer", TULPE,
                (LANG * 1100)[: 2 * BLOCK_GROESSE - 2]
                + bytes([0x0D ^ maske(TULPE, 2 * BLOCK_GROESSE - 2)]) + b"abc\n\nende\n"),
    # A line longer than the C-string form allows, through a pipe.
    Fall("zeilen_zu_lang", args=[b"-zo", b"/dev/null"], env=pw(TULPE),
         eingabe=Strom((1 << 31) + MIB), nur_posix=NUR_POSIX_GERAET,
         nicht_unter={"qemu": "2 GiB dauern im Emulator zu lange",
                      "tsan": "2 GiB dauern unter ThreadSanitizer zu lange"},
         **gescheitert(b"Standardeingabe: Zeile 1 ist laenger als 2147483647 Bytes; sie "
                       b"liesse sich nicht zeilenweise zuruecklesen, nichts weiter geschrieben")),
    # The longest line that passes, through a pipe: 2^31 - 1 bytes.
    Fall("zeilen_laengste", args=[b"-zo", b"/dev/null"], env=pw(TULPE),
         eingabe=Strom((1 << 31) - 1, ende=b"\n"), nur_posix=NUR_POSIX_GERAET,
         nicht_unter={"qemu": "2 GiB dauern im Emulator zu lange",
                      "tsan": "2 GiB dauern unter ThreadSanitizer zu lange"}),
    # A line longer than the 256 KiB that pwdkrypt holds passes in pieces: on
    # standard output, the pieces before the refused byte are there.
    zeilen_fall("zeilen_lang_abgelehnt", TULPE,
                LANG * 1200 + bytes([maske(TULPE, 255 * 1200)]) + b"\n",
                stdout=chiffrat(TULPE, LANG * 1200)[: 2 * BLOCK_GROESSE - 1]),
    # Under the password of line k of pwdtest.txt, line k comes back as the
    # sample text, and no other line stands in its way.
    *[zeilen_fall("zeilen_pwdtest_%d" % k, ref.QUELLE_VORGABE[:k], ref.testdatei(ref.QUELLE_VORGABE),
                  nur_posix="" if k in (1, 6, 255) else "unter Wine genuegen drei Passwoerter")
      for k in map(pwdtest_zeile, (1, 2, 6, 17, 100, 200, 254, 255))],
    zeilen_fall("zeilen_ausgabe", SIEBEN, b"eins\r\nzwei\n", args=(b"-zo", b"aus.bin", b"z.txt"),
                stdout=b"", danach={"z.txt": b"eins\r\nzwei\n",
                                    "aus.bin": zeilenweise(SIEBEN, b"eins\r\nzwei\n")[0]}),
    zeilen_fall("zeilen_ausgabe_abgelehnt", TULPE, b"eins\n" + bytes([maske(TULPE, 0)]) + b"\n",
                args=(b"--zeilen", b"-o", b"aus.bin", b"z.txt"), stdout=b"",
                dateien={"z.txt": b"eins\n" + bytes([maske(TULPE, 0)]) + b"\n", "aus.bin": KLEIN}),
    Fall("zeilen_rohr", args=[b"-z"], env=pw(TULPE), eingabe=b"Hallo Welt!\r\n",
         stdout=b"Fdibj3Y`iz$\r\n"),
    Fall("zeilen_mehrere_dateien", args=[b"-zi", b"a.txt", b"b.txt", b"c.txt"], env=pw(TULPE),
         dateien={"a.txt": b"eins\nzwei\n", "b.txt": bytes([maske(TULPE, 0)]) + b"\n",
                  "c.txt": b"drei\r\n"},
         danach={"a.txt": zeilenweise(TULPE, b"eins\nzwei\n")[0],
                 "b.txt": bytes([maske(TULPE, 0)]) + b"\n",
                 "c.txt": zeilenweise(TULPE, b"drei\r\n")[0]},
         **gescheitert(b"'b.txt': Zeile 1 ergaebe ein Nullbyte; sie liesse sich nicht "
                       b"zeilenweise zuruecklesen, nichts weiter geschrieben")),
    # Random lines under random passwords: printable ones always pass, any
    # bytes are soon refused.
    *[zeilen_fall("zeilen_zufall_%d" % i, p, d) for i, (p, d) in enumerate(
        (bytes(ZUFALL.choice(range(14, 256)) for _ in range(ZUFALL.randrange(1, 256))),
         b"".join(ZUFALL.choice((b"\n", b"\r\n", b"", bytes([ZUFALL.randrange(*bereich)])))
                  for _ in range(4000)))
        for bereich in ((0x20, 0x7F), (0, 256), (0x20, 0x7F), (0, 256)))],

    # --passwort-finden: prose that the language models never saw, in both
    # languages and encodings, under random passwords of 1, 2 and 3 bytes
    # (the head part of 1 and 2 not reversed) and of 254 and 255 bytes, with
    # eight bytes of text for every key byte.
    *[finden_fall("finden_%s_%s_%d" % (sprache, kodierung.replace("-", ""), l),
                  ZUFALL.randbytes(l), PROSA[sprache].encode(kodierung)[: 8 * l])
      for sprache in ("de", "en") for kodierung in ("latin1", "utf-8")
      for l in (1, 2, 3, 254, 255)],
    # A key string of 12 bytes whose selectors repeat every 3 bytes (split
    # point 8: key string p7..p0 p11..p8) opens as one of 3 bytes.
    finden_fall("finden_kuerzere_periode",
                bytes(b"abc"[(7 - t if t < 8 else 19 - t) % 3] for t in range(12)),
                PROSA["en"].encode()[:400], stderr=gefunden(laenge=b"3")),
    # Twelve bytes under a password of nine cannot tell the key's length:
    # a password all the same, with a low confidence, called a guess.
    Fall("finden_kurz_geraten", args=[b"--passwort-finden", b"c.pwd"],
         dateien={"c.pwd": chiffrat(b"Geheimnis", b"Guten Morgen")},
         stdout=passwort_form,
         stderr=gefunden(sicher=rb"[0-4]?\d", geraten=rb", nur geraten: zu wenig Daten")),
    Fall("finden_eingabe", args=[b"--passwort-finden"], eingabe=chiffrat(LANG, PROSA["de"].encode()),
         stdout=passwort_zeile(chiffrat(LANG, PROSA["de"].encode()), PROSA["de"].encode()),
         stderr=gefunden()),
    # With -o a new file that only its owner may read, whatever stood there.
    Fall("finden_ausgabe", args=[b"--passwort-finden", b"-o", b"g.txt", b"c.pwd"],
         dateien={"c.pwd": chiffrat(TULPE, PROSA["en"].encode()), "g.txt": KLEIN},
         rechte={"g.txt": 0o644}, stderr=gefunden(laenge=b"6"),
         danach={"c.pwd": chiffrat(TULPE, PROSA["en"].encode()),
                 "g.txt": passwort_zeile(chiffrat(TULPE, PROSA["en"].encode()), PROSA["en"].encode())},
         danach_rechte={"g.txt": 0o600}),
    # Prose under the longest password, with a known start too short to
    # decide alone: the masks it fixes for that length count.
    finden_fall("finden_bekannt_255", HOCH, PROSA["de"].encode("latin1")[: 8 * 255],
                args=(b"--bekannt=anfang.txt",),
                dateien={"anfang.txt": PROSA["de"].encode("latin1")[:40]},
                stderr=gefunden(laenge=b"255")),
    # Line by line, each line from the key's start. Where the first look
    # at the data holds only short lines, the key as long as the longest
    # line competes, with the first line as a known start too.
    *[Fall("finden_zeilen" + name, args=[b"--passwort-finden", b"-z", *args, b"z.txt"],
           dateien={"z.txt": zeilenweise(p, text)[0], **dateien},
           stdout=passwort_zeile(zeilenweise(p, text)[0], text, zeilenweise), stderr=gefunden())
      for name, p, text, args, dateien in (
          ("", HOCH[:60], ZEILEN, [], {}),
          ("_kurz_dann_lang", HOCH[:77], KURZ_DANN_LANG, [], {}),
          ("_kurz_dann_lang_bekannt", HOCH[:77], KURZ_DANN_LANG, [b"--bekannt=anfang.txt"],
           {"anfang.txt": KURZ_DANN_LANG[: KURZ_DANN_LANG.index(b"\n") + 1]}))],
    # A known start on data that is no text: of twice the key's length, or
    # of its length and 16 bytes more, which decides it all the same.
    *[Fall("finden_bekannt_" + name, args=[b"--passwort-finden", b"--bekannt=anfang.bin", b"c.pwd"],
           dateien={"c.pwd": chiffrat(p, ZUFALLSDATEN[:1000]), "anfang.bin": ZUFALLSDATEN[:k]},
           stdout=passwort_zeile(chiffrat(p, ZUFALLSDATEN[:1000]), ZUFALLSDATEN[:1000]),
           stderr=gefunden(laenge=b"%d" % len(p), woher=b"aus dem bekannten Anfang",
                           sicher=sicher))
      for name, p, k, sicher in (("binaer", HOCH[:200], 400, b"100"),
                                 ("knapp", HOCH[:20], 36, rb"\d+"))],
    # Random data is no text under any key: nothing written, no file made.
    Fall("finden_zufall", args=[b"--passwort-finden", b"-o", b"g.txt", b"c.pwd"],
         dateien={"c.pwd": ZUFALLSDATEN[:5000]}, **gescheitert(b"kein Passwort gefunden")),
    Fall("finden_bekannt_passt_nicht", args=[b"--passwort-finden", b"--bekannt", b"a.txt", b"c.pwd"],
         dateien={"c.pwd": chiffrat(TULPE, PROSA["de"].encode()), "a.txt": b"Im Anfang"},
         **gescheitert(b"kein Passwort gefunden")),
    # A known start that cannot be opened, or whose read fails.
    *[Fall("finden_bekannt_" + name, args=[b"--passwort-finden", b"--bekannt=" + datei, b"c.pwd"],
           dateien={"c.pwd": KLEIN}, nur_posix=nur_posix,
           **gescheitert(b"'" + datei + b"': " + meldung))
      for name, datei, meldung, nur_posix in (
          ("fehlt", b"fehlt.txt", b"Oeffnen gescheitert: " + FEHLT, ""),
          ("unlesbar", b"/proc/self/mem", b"Lesen gescheitert: Ein-/Ausgabefehler",
           NUR_POSIX_PROC))],
    *[Fall("finden_" + name, args=args, dateien={"c.pwd": KLEIN, "p": b"x\n"}, **falsch(meldung))
      for name, args, meldung in (
          ("mit_ersetzen", [b"--passwort-finden", b"-i", b"c.pwd"],
           b"--passwort-finden und -i schliessen einander aus"),
          ("mit_passwort", [b"--passwort-finden", b"--passwort-datei=p", b"c.pwd"],
           b"--passwort-finden braucht kein Passwort"),
          ("bekannt_allein", [b"--bekannt=p", b"c.pwd"],
           b"--bekannt gilt nur mit --passwort-finden"))],

    # The progress line: on a terminal for 64 MiB and more, never elsewhere.
    Fall("fortschritt", args=[b"-o", b"aus.bin", b"gross.bin"], env=pw(SIEBEN),
         dateien={"gross.bin": Gross(64 * MIB)}, terminal="fehler", stderr=fortschritt_pruefen,
         danach={"gross.bin": Gross(64 * MIB), "aus.bin": Gross(64 * MIB, SIEBEN)},
         nur_posix=NUR_POSIX_TTY),
    *[Fall(name, args=args + [b"-o", b"aus.bin", b"gross.bin"], env=pw(SIEBEN),
           dateien={"gross.bin": Gross(n)}, terminal=tty,
           danach={"gross.bin": Gross(n), "aus.bin": Gross(n, SIEBEN)},
           nur_posix=NUR_POSIX_TTY if tty else "")
      for name, args, n, tty in (("fortschritt_ruhig", [b"-q"], 64 * MIB, "fehler"),
                                 ("fortschritt_klein", [], 64 * MIB - 1, "fehler"),
                                 ("fortschritt_nicht_im_rohr", [], 64 * MIB, ""))],

    # The progress line's figures, with each read held back for 5 ms: the
    # percentage of the bytes read, the rate and the time left as the clock
    # and the delay allow, at most ten lines a second, wiped at the end.
    Fall("fortschritt_zahlen", args=[b"-o", b"aus.bin", b"gross.bin"], env=pw(SIEBEN),
         dateien={"gross.bin": Gross(64 * MIB)}, terminal="fehler", stderr=fortschritt_pruefen,
         danach={"gross.bin": Gross(64 * MIB), "aus.bin": Gross(64 * MIB, SIEBEN)},
         strace="read:delay_exit=5000", strace_datei="gross.bin", fortschritt_zahlen=True,
         nur_posix=NUR_POSIX_TTY),

    # The time left, on a clock that moves on 40 ms at each reading: from
    # about twenty seconds down, every one with two-digit seconds; on one
    # that moves on 100 ms, from two and a half minutes down, past 2:00.
    *[Fall("fortschritt_" + name, args=[b"-o", b"aus.bin", b"gross.bin"], env=pw(SIEBEN),
           dateien={"gross.bin": Gross(64 * MIB)}, terminal="fehler", stderr=pruefen,
           danach={"gross.bin": Gross(64 * MIB), "aus.bin": Gross(64 * MIB, SIEBEN)},
           eingriff={"PWD_UHR": schritt}, nur_posix=NUR_POSIX_TTY)
      for name, schritt, pruefen in (("sekunden", "40", sekunden_pruefen),
                                     ("minuten", "100", minuten_pruefen))],
    # Deep working directories: the files lie in a folder that no path from /
    # reaches; -i and -o work there by relative names, rights kept, nothing left.
    Fall("tief_ersetzen", args=[b"-i", b"a.bin"], env=pw(LANG), tief=True,
         dateien={"a.bin": ZUFALLSDATEN}, rechte={"a.bin": 0o640},
         danach={"a.bin": chiffrat(LANG, ZUFALLSDATEN)}, danach_rechte={"a.bin": 0o640},
         nur_posix=NUR_POSIX_TIEF),
    Fall("tief_ausgabe", args=[b"-o", b"d/aus.bin", b"a.bin"], env=pw(TULPE), tief=True,
         dateien={"a.bin": ALLE, "d": VERZEICHNIS, "d/aus.bin": KLEIN},
         rechte={"a.bin": 0o600, "d/aus.bin": 0o604},
         danach={"a.bin": ALLE, "d": VERZEICHNIS, "d/aus.bin": chiffrat(TULPE, ALLE)},
         danach_rechte={"a.bin": 0o600, "d/aus.bin": 0o604}, nur_posix=NUR_POSIX_TIEF),
]


def schritte(fall):
    """The steps of fall.waehrenddessen: one, or a tuple of them."""
    w = fall.waehrenddessen
    return w if isinstance(w[0], tuple) else (w,)


def waehrenddessen(schritt, ordner, env, programm, vor, notizen):
    """What another process does to the file while the program is held
    before its rename (strace delays its fsync), still works on a large
    file or waits for its password: ("anhaengen", name, bytes) appends,
    ("ueberschreiben", name, bytes) writes over the start, ("kuerzen", name,
    n) cuts it to n bytes, ("rechte", name, mode) sets its rights,
    ("ersetzen", name, bytes) puts a new file in its place, ("verweis",
    name, target) a symbolic link, ("hart", name, other) a hard link of
    another file, ("fifo", name) a FIFO, ("ordner", name) a folder;
    ("zweiter", name, args, status, stderr) runs the program a second time
    on it, which must end as given. A step ("im_aufruf", calls) before
    them waits until the program is in one of those system calls."""
    was, name, *rest = schritt
    pfad = os.path.join(ordner, name)
    neu = pfad + ".neu"
    if was in ("verweis", "hart", "fifo"):
        if was == "verweis":
            os.symlink(rest[0], neu)
        elif was == "hart":
            os.link(os.path.join(ordner, rest[0]), neu)
        else:
            os.mkfifo(neu)
        os.rename(neu, pfad)
    elif was == "ordner":
        os.remove(pfad)
        os.mkdir(pfad)
    elif was == "kuerzen":
        os.truncate(pfad, rest[0])
    elif was == "rechte":
        os.chmod(pfad, rest[0])
    elif was == "anhaengen":
        with open(pfad, "ab") as f:
            f.write(rest[0])
    elif was == "ueberschreiben":
        with open(pfad, "r+b") as f:
            f.write(rest[0])
    elif was == "ersetzen":
        with open(pfad + ".neu", "wb") as f:
            f.write(rest[0])
        os.rename(pfad + ".neu", pfad)
    else:
        args, status, stderr = rest
        if WINDOWS and programm.endswith(".exe"):
            stderr = stderr.replace(b"\n", b"\r\n")
        r = subprocess.run([os.fsencode(a) for a in shlex.split(vor)] + [os.fsencode(programm)]
                           + args, cwd=ordner, env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=120, check=False)
        if (r.returncode, r.stderr) != (status, stderr):
            notizen.append("zweiter Lauf: Status %d, %r" % (r.returncode, r.stderr))


def attribute_lesen(ordner, namen):
    """The extended attributes of the named files: name -> {attribute: value}."""
    return {n: {a: os.getxattr(os.path.join(ordner, n), a)
                for a in os.listxattr(os.path.join(ordner, n))} for n in namen}


def anlegen(wurzel, fall):
    """Lays out the case's files in the folder open as `wurzel`, each by its
    name from there: a path from / may be longer than the system takes."""
    for name, inhalt in fall.dateien.items():
        if inhalt == VERZEICHNIS:
            os.mkdir(name, dir_fd=wurzel)
        elif inhalt == FIFO:
            os.mkfifo(name, dir_fd=wurzel)
        elif inhalt == SOCKEL:
            with socket.socket(socket.AF_UNIX) as s:
                s.bind(os.path.join(os.readlink("/proc/self/fd/%d" % wurzel), name))
        elif isinstance(inhalt, tuple) and inhalt[0] == "weich":
            os.symlink(inhalt[1], name, dir_fd=wurzel)
        elif isinstance(inhalt, tuple):
            os.link(inhalt[1], name, src_dir_fd=wurzel, dst_dir_fd=wurzel)
        else:
            g = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666, dir_fd=wurzel)
            with open(g, "wb") as f:
                for s in (inhalt.stuecke() if isinstance(inhalt, Gross) else [inhalt]):
                    f.write(s)
    for name, modus in sorted(fall.rechte.items(), key=lambda x: -len(x[0])):
        os.chmod(name, modus, dir_fd=wurzel)
    for name, (nutzer, gruppe) in fall.besitzer.items():
        os.chown(name, benutzer.getpwnam(nutzer).pw_uid, grp.getgrnam(gruppe).gr_gid,
                 dir_fd=wurzel)
    for name, befehle in fall.attribute.items():
        for befehl in befehle:
            subprocess.run(befehl + [name], cwd=os.readlink("/proc/self/fd/%d" % wurzel),
                           check=True)


def inhalt_lesen(ordner):
    """Every entry below the folder: a directory, or a file's digest or bytes
    and its permission bits; and the owner of each regular file. Each is
    reached from its folder's descriptor, however deep it lies."""
    alles = {}
    besitz = {}
    for wurzel, verzeichnisse, namen, fd in os.fwalk(ordner):
        for v in verzeichnisse:
            alles[os.path.relpath(os.path.join(wurzel, v), ordner)] = (VERZEICHNIS, None)
        for n in namen:
            pfad = os.path.join(wurzel, n)
            if stat.S_ISLNK(os.stat(n, dir_fd=fd, follow_symlinks=False).st_mode):
                alles[os.path.relpath(pfad, ordner)] = ("weich", os.readlink(n, dir_fd=fd))
                continue
            st = os.stat(n, dir_fd=fd)
            if stat.S_ISFIFO(st.st_mode) or stat.S_ISSOCK(st.st_mode):
                art = FIFO if stat.S_ISFIFO(st.st_mode) else SOCKEL
                alles[os.path.relpath(pfad, ordner)] = (art, stat.S_IMODE(st.st_mode))
                continue
            besitz[os.path.relpath(pfad, ordner)] = benutzer.getpwuid(st.st_uid).pw_name
            with open(os.open(n, os.O_RDONLY, dir_fd=fd), "rb") as f:
                daten = f.read() if st.st_size <= 8 * MIB else None
            if daten is None:
                h = hashlib.sha256()
                with open(os.open(n, os.O_RDONLY, dir_fd=fd), "rb") as f:
                    while s := f.read(MIB):
                        h.update(s)
                daten = "%d Bytes, sha256 %s" % (st.st_size, h.hexdigest())
            alles[os.path.relpath(pfad, ordner)] = (daten, stat.S_IMODE(st.st_mode))
    return alles, besitz


def nobody_geht(programm, vor):
    """Why the program cannot run as nobody here, or ''."""
    if os.geteuid() != 0:
        return "nur als root kann der Test zu nobody wechseln"
    if not os.path.exists("/usr/bin/setpriv"):
        return "setpriv fehlt"
    r = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
                       + shlex.split(vor) + [programm, "--version"], capture_output=True)
    if r.returncode != 0:
        return "nobody kann %s nicht ausfuehren" % programm
    return ""


def rohr_lesen(pfad, prozess, gelesen):
    """Reads a FIFO until the program has ended and nothing is left in it."""
    fd = os.open(pfad, os.O_RDONLY | os.O_NONBLOCK)
    try:
        while True:
            ende = prozess.poll() is not None
            try:
                stueck = os.read(fd, 1 << 16)
            except BlockingIOError:
                stueck = None  # a writer, but nothing yet
            if stueck:
                gelesen.append(stueck)
            elif ende:
                break
            elif stueck is None:
                select.select([fd], [], [], 0.05)
            else:
                time.sleep(0.01)  # no writer yet
    finally:
        os.close(fd)


def mit_grenze(grenze):
    """Writes beyond `grenze` bytes would raise SIGXFSZ, left at its default:
    the program itself must turn it into a failed write."""
    def vorher():
        resource.setrlimit(resource.RLIMIT_FSIZE, (grenze, grenze))
    return vorher


def ohne_kern(davor):
    """A signal that would dump a core leaves none in the case's folder."""
    def vorher():
        if davor:
            davor()
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return vorher


# A shell's job control, for a program asked for its password: it runs the
# program as a job of its own in the foreground of the terminal, and when
# the job stops, it takes the terminal back, says on the terminal whether
# the echo is on as the job left it, turns the echo on as a shell restores
# its own settings, gives the terminal back, continues the job and says so
# on the terminal. It ends as the job ends. With "ohne_sigcont" first it
# ignores SIGCONT, and the job inherits that.
SCHALE = r"""
import os, signal, sys, termios
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
if sys.argv[1] == "ohne_sigcont":
    signal.signal(signal.SIGCONT, signal.SIG_IGN)
tty = os.open("/dev/tty", os.O_RDWR)
kind = os.fork()
if kind == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(tty, os.getpid())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execv(sys.argv[2], sys.argv[2:])
try:
    os.setpgid(kind, kind)
except OSError:
    pass
os.tcsetpgrp(tty, kind)
while True:
    _, status = os.waitpid(kind, os.WUNTRACED)
    if os.WIFSTOPPED(status):
        os.tcsetpgrp(tty, os.getpgrp())
        a = termios.tcgetattr(tty)
        os.write(tty, b"[angehalten, Echo %s]" % (b"an" if a[3] & termios.ECHO else b"aus"))
        a[3] |= termios.ECHO
        termios.tcsetattr(tty, termios.TCSANOW, a)
        os.tcsetpgrp(tty, kind)
        os.killpg(kind, signal.SIGCONT)
        os.write(tty, b"[fortgesetzt]")
        continue
    os.tcsetpgrp(tty, os.getpgrp())
    sys.exit(os.waitstatus_to_exitcode(status) % 256)
"""


def mit_dateien(anzahl, davor):
    """At most `anzahl` descriptors open in the child, as `ulimit -n` sets."""
    def vorher():
        if davor:
            davor()
        resource.setrlimit(resource.RLIMIT_NOFILE, (anzahl, anzahl))
    return vorher


def mit_adressraum(groesse, davor):
    """At most `groesse` bytes of address space in the child, as `ulimit -v`
    sets."""
    def vorher():
        if davor:
            davor()
        resource.setrlimit(resource.RLIMIT_AS, (groesse, groesse))
    return vorher


def attribute_gehen(faehigkeit):
    """Why the temporary folders hold no extended attributes and ACLs here,
    or with `faehigkeit` no file capability either, or ''."""
    if not shutil.which("setfattr") or not shutil.which("setfacl"):
        return "setfattr oder setfacl fehlt (Pakete attr und acl)"
    with tempfile.NamedTemporaryFile(prefix="pwdkrypt-") as f:
        try:
            os.setxattr(f.name, "user.probe", b"1")
        except OSError as e:
            return "das Dateisystem der Zwischenordner nimmt keine Attribute: %s" % e
        if subprocess.run(["setfacl", "-m", "u:nobody:r", f.name],
                          capture_output=True, check=False).returncode != 0:
            return "das Dateisystem der Zwischenordner nimmt keine ACLs"
        if faehigkeit and subprocess.run(
                ["setfattr", "-n", "security.capability", "-v", FAEHIGKEIT, f.name],
                capture_output=True, check=False).returncode != 0:
            return "hier darf der Test keiner Datei eine Faehigkeit geben"
    return ""


def nur_lesbar_geht():
    """Why no folder can be made a read-only bind mount here, or ''."""
    r = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c",
                        "mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp"],
                       capture_output=True, check=False)
    return "" if r.returncode == 0 else "kein Einhaengen im eigenen Namensraum (unshare -m)"


def geschlossen(kanaele, davor):
    """Closes standard streams of the child, as `<&-` or `>&-` would."""
    def vorher():
        if davor:
            davor()
        for k in kanaele:
            os.close(k)
    return vorher


def terminal_kind(slave):
    """The child's controlling terminal becomes the pseudo-terminal."""
    def vorher():
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    return vorher


def echo_an(fd):
    return bool(termios.tcgetattr(fd)[3] & termios.ECHO)


def lesen_bis(fd, marke, frist=20):
    gelesen = b""
    ende = time.monotonic() + frist
    while marke not in gelesen and time.monotonic() < ende:
        if select.select([fd], [], [], 0.1)[0]:
            try:
                gelesen += os.read(fd, 4096)
            except OSError:
                break
    return gelesen


def warten_auf_wachstum(ordner, mindestens, prozess):
    """Waits until a temporary file beside the target holds `mindestens` bytes."""
    ende = time.monotonic() + 60
    while time.monotonic() < ende and prozess.poll() is None:
        for n in os.listdir(ordner):
            if ".pwdkrypt-" in n:
                try:
                    if os.stat(os.path.join(ordner, n)).st_size >= mindestens:
                        return True
                except FileNotFoundError:
                    pass
        time.sleep(0.0005)
    return False


def arbeitsordner(ordner, fall):
    """The folder that holds the case's files, open, and its path below
    `ordner` ("" for `ordner` itself). For a deep case a chain of folders,
    made one below the other, whose path from / is longer than PATH_MAX
    (4096 bytes on Linux) and than any path pwdkrypt builds."""
    wurzel = os.open(ordner, os.O_RDONLY | os.O_DIRECTORY)
    glieder = []
    while fall.tief and len(ordner) + 251 * len(glieder) <= 5000:
        glied = "t%02d" % len(glieder) + "t" * 247
        os.mkdir(glied, dir_fd=wurzel)
        tiefer = os.open(glied, os.O_RDONLY | os.O_DIRECTORY, dir_fd=wurzel)
        os.close(wurzel)
        wurzel = tiefer
        glieder.append(glied)
    return wurzel, "/".join(glieder)


def darin(wurzel, davor):
    """The child works in the folder open as `wurzel`, reached by its
    descriptor: no path from / may name it."""
    def vorher():
        if davor:
            davor()
        os.fchdir(wurzel)
    return vorher


def ohne_kette(eintraege, kette):
    """The entries below the chain of folders `kette` by their names from
    its end; the chain's own folders left out, anything beside it kept."""
    aus = {}
    for name, wert in eintraege.items():
        if (kette + "/").startswith(name + "/"):
            continue
        aus[name[len(kette) + 1:] if name.startswith(kette + "/") else name] = wert
    return aus


def protokoll_lesen(pfad):
    """strace's record (-ttt -xx): per call its time, name, first argument
    (a descriptor), the bytes of a write and its result."""
    aufrufe = []
    with open(pfad) as f:
        for zeile in f:
            m = re.match(r'(\d+\.\d+) (\w+)\((-?\d+)?(?:, "((?:\\x[0-9a-f]{2})*)")?', zeile)
            if not m or " = " not in zeile:
                continue
            ergebnis = zeile.rpartition(" = ")[2].split()[0]
            daten = bytes.fromhex(m.group(4).replace("\\x", "")) if m.group(4) else b""
            aufrufe.append((float(m.group(1)), m.group(2), int(m.group(3) or -1), daten,
                            int(ergebnis) if ergebnis.lstrip("-").isdigit() else -1))
    return aufrufe


FORTSCHRITT_ZEILE = re.compile(rb"\rpwdkrypt: (\d+) %, (\d+) MiB/s, noch (\d+):([0-5]\d) *")


def zahlen_pruefen(err, aufrufe, fall):
    """What is wrong with the progress lines, each held against what strace
    saw before it: the bytes read so far and the times of the calls. The
    program measures from a moment between the last call before its first
    line and that line, and draws a line after the read before it returned,
    which strace held for the delay it injected. Its clock is not strace's:
    a thousandth and a millisecond of slack."""
    bremse = int(re.search(r"delay_exit=(\d+)", fall.strace).group(1)) / 1e6
    getan = 0
    gelesen_um = vorher = None
    bilder = []  # (time, bytes read before, time of the read before, bytes)
    for t, name, fd, daten, ergebnis in aufrufe:
        if name == "write" and fd == 2:
            bilder.append((t, getan, gelesen_um, daten))
            continue
        if not bilder:
            vorher = t
        if name == "read" and fd != 2 and ergebnis > 0:
            getan += ergebnis
            gelesen_um = t
    gesamt = getan
    if b"".join(b[3] for b in bilder) != err:
        return ["auf dem Terminal %r statt der Schreibaufrufe" % err[:200]]
    if len(bilder) < 5 or vorher is None:
        return ["%d Schreibaufrufe auf dem Terminal, zu wenige" % len(bilder)]
    fehler = []
    if bilder[0][3] != b"\rpwdkrypt: 0 %":
        fehler.append("erste Zeile %r" % bilder[0][3])
    if not re.fullmatch(rb"\r *\r", bilder[-1][3]):
        fehler.append("am Ende %r statt geloescht" % bilder[-1][3])
    bild = bytearray()  # the terminal's line
    spalte = 0
    bezug = vorher  # the next line is due 0.1 s after this
    beginn = (vorher, bilder[0][0])  # the program's start of measuring lies between
    for i, (t, getan, gelesen_um, daten) in enumerate(bilder):
        for c in daten:
            if c == 13:
                spalte = 0
            else:
                bild[spalte:spalte + 1] = bytes([c])
                spalte += 1
        zu_sehen = bytes(bild).rstrip(b" ")
        if i == 0 or i == len(bilder) - 1:
            if i > 0 and (zu_sehen or spalte):
                fehler.append("nach dem Loeschen bleibt %r" % zu_sehen)
            continue
        m = FORTSCHRITT_ZEILE.fullmatch(daten)
        if not m:
            fehler.append("Zeile %d %r" % (i, daten))
            continue
        if zu_sehen != daten[1:].rstrip(b" "):
            fehler.append("Zeile %d: auf dem Terminal steht %r" % (i, zu_sehen))
        if t - bezug < 0.1 - 0.001:
            fehler.append("Zeile %d nach %.3f s" % (i, t - bezug))
        bezug = t
        prozent, rate, minuten, sekunden = (int(x) for x in m.groups())
        if prozent != getan * 100 // gesamt:
            fehler.append("Zeile %d: %d %% nach %d von %d Bytes" % (i, prozent, getan, gesamt))
        # Seconds since the start of measuring, at most and at least.
        lange = (t - beginn[0]) * 1.001 + 0.001
        kurz = max((gelesen_um + bremse - beginn[1]) * 0.999 - 0.001, 1e-6)
        if not getan * 1.0 / lange // MIB <= rate <= getan * 1.0 / kurz // MIB:
            fehler.append("Zeile %d: %d MiB/s nach %d Bytes in %.3f bis %.3f s"
                          % (i, rate, getan, kurz, lange))
        rest = (gesamt - getan) / getan
        if not (rest * kurz) // 1 <= 60 * minuten + sekunden <= (rest * lange) // 1:
            fehler.append("Zeile %d: noch %d:%02d nach %d Bytes in %.3f bis %.3f s"
                          % (i, minuten, sekunden, getan, kurz, lange))
    return fehler


@dataclasses.dataclass
class Stroeme:
    """The standard streams of a run, and what the test holds open for it."""
    stdin: object = subprocess.DEVNULL
    stdout: object = subprocess.PIPE
    stderr: object = subprocess.PIPE
    offen: list = dataclasses.field(default_factory=list)  # files to close after the run
    master: int = None  # the test's side of the pseudo-terminal
    slave: int = None
    vorher: object = None  # what the child does before its exec
    weiter: tuple = ()  # descriptors passed on: the password's pipe
    zufuehrer: object = None  # the thread that feeds that pipe
    freigabe: object = None  # set when the pipe may be fed


def stroeme_oeffnen(fall, ordner, wurzel):
    """Opens the standard streams, the password's pipe and the terminal of a
    case, and what the child must set up before its exec."""
    s = Stroeme()
    if fall.passwort_fd is not None:
        lesen, schreiben = os.pipe()
        stuecke = fall.passwort_fd if isinstance(fall.passwort_fd, tuple) else (fall.passwort_fd,)

        def zufuehren():
            # Piece by piece, each in a read of its own.
            s.freigabe.wait(120)
            for i, stueck in enumerate(stuecke):
                if i:
                    time.sleep(0.3)
                os.write(schreiben, stueck)
            os.close(schreiben)
        s.zufuehrer = threading.Thread(target=zufuehren)
        s.weiter = (lesen,)
        s.freigabe = threading.Event()
        if not fall.beim_warten:
            s.freigabe.set()
    if isinstance(fall.eingabe, str):
        s.stdin = open(os.path.join(ordner, fall.eingabe[1:]), "rb")
        s.offen.append(s.stdin)
    elif fall.eingabe is not None:
        s.stdin = subprocess.PIPE
    if fall.stdout_voll:
        s.stdout = open("/dev/full", "wb")
        s.offen.append(s.stdout)
    elif fall.stdout_datei:
        s.stdout = open(os.path.join(ordner, fall.stdout_datei), "ab")
        s.offen.append(s.stdout)
    if fall.terminal:
        s.master, s.slave = os.openpty()
        if fall.terminal == "fehler":
            s.stderr = s.slave
        else:
            s.vorher = terminal_kind(s.slave)
    if fall.dateigrenze:
        s.vorher = mit_grenze(fall.dateigrenze)
    if fall.unterbrechen:
        s.vorher = ohne_kern(s.vorher)
    if fall.offene_dateien:
        s.vorher = mit_dateien(fall.offene_dateien, s.vorher)
    if fall.adressraum:
        s.vorher = mit_adressraum(fall.adressraum, s.vorher)
    if fall.zu:
        s.vorher = geschlossen(fall.zu, s.vorher)
    if fall.tief:
        s.vorher = darin(wurzel, s.vorher)
    return s


def befehl_bauen(fall, programm, vor, ordner, s):
    """The command line and environment of a case, and the paths of the
    records that strace and the memory's measurement keep for it (None where
    they keep none)."""
    env = {k.encode(): v.encode() for k, v in os.environ.items()
           if not k.startswith("PWDKRYPT_")}
    for k, v in fall.env.items():
        env[k.encode()] = v
    befehl = [os.fsencode(a) for a in shlex.split(vor)]
    if fall.als_nobody:
        os.chmod(ordner, 0o755)
        befehl = [b"setpriv", b"--reuid=nobody", b"--regid=nogroup",
                  b"--clear-groups"] + befehl
    protokoll = None
    if fall.strace:
        # LeakSanitizer cannot work under strace.
        asan = env.get(b"ASAN_OPTIONS", b"")
        env[b"ASAN_OPTIONS"] = asan + (b":" if asan else b"") + b"detect_leaks=0"
        protokoll = os.path.join(ordner, ".strace") if fall.fortschritt_zahlen else os.devnull
        befehl = [b"strace", b"-qq", b"-o", protokoll.encode(), b"-e",
                  b"inject=" + fall.strace.encode()] + befehl
        if fall.strace_datei:
            pfad = os.path.realpath(os.path.join(ordner, fall.strace_datei))
            befehl[1:1] = [b"-P", os.fsencode(pfad)]
    args = list(fall.args)
    if s.weiter:
        args = [a.replace(b"{fd}", str(s.weiter[0]).encode()) for a in args]
    if fall.eingriff:
        env[b"LD_PRELOAD"] = os.fsencode(EINGRIFF)
        for k, v in fall.eingriff.items():
            env[k.encode()] = v.encode()
    faeden_log = None
    if fall.nur_lesbar:
        # Mounted in a namespace of the run's own, before it becomes nobody.
        befehl = [b"unshare", b"-m", b"--propagation", b"private", b"sh", b"-c",
                  b'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"',
                  os.fsencode(os.path.join(ordner, fall.nur_lesbar))] + befehl
    messung = None
    if fall.speicher:
        # The peak of the resident memory, by a parent of its own: a child
        # of this process would count the test's own memory as its.
        messung = ordner + ".speicher"
        befehl = [b"/usr/bin/time", b"-f", b"%M", b"-o", os.fsencode(messung)] + befehl
    if fall.faeden is not None:
        faeden_log = os.path.join(ordner, ".faeden")
        befehl = [b"strace", b"-f", b"-qq", b"-e", b"trace=clone,clone3", b"-o",
                  os.fsencode(faeden_log)] + befehl
    if fall.prozessoren:
        befehl = [b"taskset", b"-c", fall.prozessoren.encode()] + befehl
    befehl += [os.fsencode(programm)] + args
    if fall.fortschritt_zahlen:
        # The calls on the terminal too, with their times and bytes.
        befehl[1:1] = [b"-ttt", b"-xx", b"-s", b"128", b"-P", os.fsencode(os.ttyname(s.slave))]
    if fall.anhalten:
        befehl = [os.fsencode(sys.executable), b"-c", SCHALE.encode(),
                  b"ohne_sigcont" if fall.ohne_sigcont else b"mit_sigcont"] + befehl
    if fall.schale:
        befehl = [b"bash", b"-c", fall.schale.encode(), b"bash"] + befehl
    return befehl, env, protokoll, faeden_log, messung


def speicher_lesen(messung):
    """The peak of the resident memory in KiB that /usr/bin/time recorded,
    or None where nothing was measured."""
    if not messung:
        return None
    with open(messung) as f:
        spitze = int(f.read().split()[-1])
    os.remove(messung)
    return spitze


def speicher_pruefen(fall, spitze, programm, vor):
    """The case's memory against the same case with only its first k files:
    what each further file may add at the most."""
    if not fall.speicher or fall.speicher[1] is None:
        return []
    k, je_datei = fall.speicher
    if WINDOWS:
        # Wine keeps each argument again, in UTF-16 and in structures of its
        # own: 600 to 730 bytes a file there, still far below a file's
        # buffers held open (12 KiB and more).
        je_datei *= 4
    klein = dataclasses.replace(
        fall, args=fall.args[:len(fall.args) - len(fall.dateien) + k],
        dateien=dict(list(fall.dateien.items())[:k]), speicher=(k, None))
    wenige = beobachten(klein, programm, vor)["spitze"]
    zuwachs = (spitze - wenige) * 1024 / (len(fall.dateien) - k)
    if zuwachs > je_datei:
        return ["Speicher %d KiB mit %d Dateien, %d KiB mit %d: %.0f Bytes je Datei"
                % (spitze, len(fall.dateien), wenige, k, zuwachs)]
    return []


def attribute_pruefen(fall, ordner, vorher):
    """The extended attributes that each file named must have kept."""
    notizen = []
    for name, kept in fall.danach_attribute.items():
        jetzt = attribute_lesen(ordner, [name])[name]
        if jetzt != {a: vorher[name][a] for a in kept}:
            notizen.append("%s: Attribute %s statt %s" % (name, sorted(jetzt), sorted(kept)))
    return notizen


def auswerten(fall, ordner, protokoll, faeden_log, gelesen, err):
    """What the records of a finished run say against the case: what the
    reader of its FIFO got, the threads it started, its progress lines."""
    notizen = []
    if fall.rohr_leser and callable(fall.rohr_inhalt):
        try:
            fall.rohr_inhalt(b"".join(gelesen))
        except AssertionError as e:
            notizen.append("aus der Leitung: %r" % e)
    elif fall.rohr_leser and b"".join(gelesen) != fall.rohr_inhalt:
        notizen.append("aus der Leitung %d Bytes statt %d" % (
            len(b"".join(gelesen)), len(fall.rohr_inhalt)))
    if faeden_log:
        with open(faeden_log) as f:
            starts = sum(1 for z in f if re.search(r"\bclone3?\(", z) and "= -1" not in z)
        os.remove(faeden_log)
        if starts != fall.faeden:
            notizen.append("%d Faeden gestartet statt %d" % (starts, fall.faeden))
    if fall.fortschritt_zahlen:
        notizen += zahlen_pruefen(err or b"", protokoll_lesen(protokoll), fall)
        os.unlink(protokoll)
    return notizen


def beobachten(fall, programm, vor):
    """Runs one case and returns what it left: status, standard output,
    standard error and every file of its folder."""
    with tempfile.TemporaryDirectory(prefix="pwdkrypt-") as ordner:
        wurzel, kette = arbeitsordner(ordner, fall)
        anlegen(wurzel, fall)
        attribute_vorher = attribute_lesen(ordner, fall.danach_attribute)
        s = stroeme_oeffnen(fall, ordner, wurzel)
        befehl, env, protokoll, faeden_log, messung = befehl_bauen(fall, programm, vor, ordner, s)
        p = subprocess.Popen(befehl, cwd=ordner, env=env, stdin=s.stdin, stdout=s.stdout,
                             stderr=s.stderr, preexec_fn=s.vorher,
                             start_new_session=fall.terminal != "frage", pass_fds=s.weiter)
        for fd in s.weiter:
            os.close(fd)
        if s.zufuehrer:
            s.zufuehrer.start()
        notizen = []
        if fall.beim_warten:
            # Once the program waits for its password: every look taken.
            if not wartet_im_aufruf(programm_pid(p, programm), ("read",), s.weiter[0]):
                notizen.append("kein Warten auf das Passwort gesehen")
            waehrenddessen(fall.beim_warten, ordner, {}, programm, vor, notizen)
            s.freigabe.set()
        leser = None
        gelesen = []
        if fall.rohr_leser:
            leser = threading.Thread(target=rohr_lesen,
                                     args=(os.path.join(ordner, fall.rohr_leser), p, gelesen))
            leser.start()
        try:
            if fall.waehrenddessen:
                # A large file while its first MiB is written, else when whole
                # (a new one as soon as its temporary file is there).
                datei = fall.dateien.get(schritte(fall)[0][1], b"")
                if not warten_auf_wachstum(ordner, MIB if isinstance(datei, Gross) else len(datei),
                                           p):
                    notizen.append("keine wachsende Zwischendatei gesehen")
                for schritt in schritte(fall):
                    if schritt[0] == "im_aufruf":
                        if not wartet_im_aufruf(programm_pid(p, programm), schritt[1]):
                            notizen.append("nie in %s gesehen" % "/".join(schritt[1]))
                        continue
                    waehrenddessen(schritt, ordner, env, programm, vor, notizen)
                out, err = p.communicate(timeout=120)
            else:
                out, err = lenken(fall, p, ordner, s.master, notizen, gelesen)
        finally:
            for f in s.offen:
                f.close()
            if s.slave is not None:
                os.close(s.slave)
        if s.master is not None:
            os.close(s.master)
        if s.zufuehrer:
            s.zufuehrer.join()
        if leser:
            leser.join()
        notizen += auswerten(fall, ordner, protokoll, faeden_log, gelesen, err)
        spitze = speicher_lesen(messung)
        notizen += speicher_pruefen(fall, spitze, programm, vor)
        notizen += attribute_pruefen(fall, ordner, attribute_vorher)
        dateien, besitz = inhalt_lesen(ordner)
        os.close(wurzel)
        if kette:
            dateien, besitz = ohne_kette(dateien, kette), ohne_kette(besitz, kette)
        return {"status": p.returncode, "stdout": out or b"", "stderr": err or b"",
                "dateien": dateien, "besitz": besitz, "notizen": notizen, "spitze": spitze}


def lenken(fall, p, ordner, master, notizen, gelesen):
    """Feeds, answers or interrupts the running program; its stdout and
    stderr. `gelesen` fills with what a reader of a FIFO of the folder got."""
    if fall.terminal == "frage":
        gesehen = lesen_bis(master, b"Passwort: ")
        if not gesehen.endswith(b"Passwort: "):
            notizen.append("keine Frage am Terminal: %r" % gesehen)
        if echo_an(master):
            notizen.append("Echo an, waehrend nach dem Passwort gefragt wird")
        if fall.anhalten:
            os.write(master, b"\x1a")  # Ctrl+Z
            gesehen = lesen_bis(master, b"[fortgesetzt]")
            if not gesehen.endswith(b"[fortgesetzt]"):
                notizen.append("kein Halt und kein Fortsetzen gesehen")
            elif b"[angehalten, Echo an]" not in gesehen:
                notizen.append("Echo aus, waehrend das Programm angehalten ist: %r" % gesehen)
            ende = time.monotonic() + 10
            while echo_an(master) and time.monotonic() < ende:
                time.sleep(0.01)
            if echo_an(master):
                notizen.append("Echo nach dem Fortsetzen noch an")
        if isinstance(fall.antwort, tuple):
            os.write(master, fall.antwort[0])
            gesehen = lesen_bis(master, b"Passwort wiederholen: ")
            if not gesehen.endswith(b"Passwort wiederholen: "):
                notizen.append("keine zweite Frage am Terminal: %r" % gesehen)
            if echo_an(master):
                notizen.append("Echo an, waehrend die Wiederholung gefragt wird")
            os.write(master, fall.antwort[1])
        elif fall.antwort is not None:
            os.write(master, fall.antwort)
        else:
            p.send_signal(signal.SIGTERM)
        if fall.unterbrechen is not None:
            # After the answer: part of the input, and the signal once the
            # reader of the FIFO has `menge` bytes, while the rest is awaited.
            sig, menge = fall.unterbrechen
            p.stdin.write(fall.eingabe[: 2 * menge])
            p.stdin.flush()
            ende = time.monotonic() + 60
            while sum(map(len, gelesen)) < menge and time.monotonic() < ende:
                time.sleep(0.001)
            p.send_signal(sig)
        out, err = p.communicate(timeout=120)
        if not echo_an(master):
            notizen.append("Echo nach dem Lauf nicht wiederhergestellt")
        antworten = fall.antwort if isinstance(fall.antwort, tuple) else (fall.antwort or b"",)
        nachher = lesen_bis(master, b"\0", frist=0.2)
        if any(a.strip() and a.strip() in nachher for a in antworten):
            notizen.append("Passwort auf dem Terminal zu sehen")
        if fall.terminal_danach is not None and nachher != fall.terminal_danach:
            notizen.append("auf dem Terminal nach der Frage %r statt %r"
                           % (nachher, fall.terminal_danach))
        return out, err
    if fall.terminal == "fehler":
        beginn = time.monotonic()
        out, _ = p.communicate(timeout=300)
        dauer = time.monotonic() - beginn
        err = lesen_bis(master, b"\0", frist=0.5)
        bilder = err.count(b"\rpwdkrypt: ")
        if bilder > 1 + 10 * dauer and "PWD_UHR" not in fall.eingriff:
            notizen.append("%d Fortschrittszeilen in %.2f s" % (bilder, dauer))
        return out, err
    if isinstance(fall.eingabe, Strom):
        def zufuehren():
            try:
                for stueck in fall.eingabe.stuecke():
                    p.stdin.write(stueck)
            except BrokenPipeError:
                pass
            finally:
                try:
                    p.stdin.close()
                except BrokenPipeError:
                    pass
        t = threading.Thread(target=zufuehren)
        t.start()
        out, err = p.stdout.read(), p.stderr.read()
        p.wait(timeout=300)
        t.join()
        return out, err
    if fall.unterbrechen is None:
        try:
            return p.communicate(input=fall.eingabe if isinstance(fall.eingabe, bytes) else None,
                                 timeout=fall.frist)
        except subprocess.TimeoutExpired:
            p.kill()
            notizen.append("nach %d s nicht zu Ende" % fall.frist)
            return p.communicate()
    sig, menge = fall.unterbrechen
    if sig == "zu":
        # The reader takes a little and goes away.
        p.stdout.read(menge)
        p.stdout.close()
        err = p.stderr.read()
        p.wait(timeout=120)
        return b"", err
    if isinstance(fall.eingabe, bytes):
        p.stdin.write(fall.eingabe[: 2 * menge])
        p.stdin.flush()
    if not warten_auf_wachstum(ordner, menge, p):
        notizen.append("keine wachsende Zwischendatei gesehen")
    if fall.strace:
        # strace holds such signals back from itself: the program, in the
        # same process group, gets it.
        os.killpg(p.pid, sig)
    else:
        p.send_signal(sig)
    out, err = p.communicate(timeout=120)
    return out, err


def erwartete_dateien(fall):
    danach = fall.dateien if fall.danach is None else fall.danach
    erwartet = {}
    for name, inhalt in danach.items():
        if inhalt in (VERZEICHNIS, FIFO, SOCKEL):
            erwartet[name] = inhalt
        elif isinstance(inhalt, tuple) and inhalt[0] == "weich":
            erwartet[name] = "weich"
        elif isinstance(inhalt, tuple):
            erwartet[name] = danach[inhalt[1]]
        elif isinstance(inhalt, Gross):
            erwartet[name] = inhalt.digest()
        else:
            erwartet[name] = inhalt
    return erwartet


def pruefen(fall, b, version, windows=False):
    """What differs between an observed run and the case's expectations."""
    fehler = list(b["notizen"])
    if b["status"] != fall.status:
        fehler.append("Status %d statt %d" % (b["status"], fall.status))
    for kanal in ("stdout", "stderr"):
        erwartet = getattr(fall, kanal)
        if erwartet is VERSION:
            erwartet = b"pwdkrypt %s\n" % version.encode()
        if windows and isinstance(erwartet, bytes) and (kanal == "stderr" or fall.stdout is VERSION):
            # Diagnostics, help and version end their lines as the system does.
            erwartet = erwartet.replace(b"\n", b"\r\n")
        if callable(erwartet):
            try:
                erwartet(b[kanal])
            except AssertionError as e:
                fehler.append("%s: %r" % (kanal, e))
        elif b[kanal] != erwartet:
            fehler.append("%s %r\n  statt %r" % (kanal, b[kanal][:200], erwartet[:200]))
    erwartet = erwartete_dateien(fall)
    for name in sorted(set(erwartet) | set(b["dateien"])):
        if name not in b["dateien"]:
            fehler.append("%s fehlt" % name)
            continue
        if name not in erwartet:
            fehler.append("weitere Datei %s" % name)
            continue
        inhalt, modus = b["dateien"][name]
        if inhalt == "weich":
            inhalt = "weich"  # a link: only that it is one
        if callable(erwartet[name]):
            try:
                erwartet[name](inhalt)
            except AssertionError as e:
                fehler.append("%s: %r" % (name, e))
        elif isinstance(erwartet[name], str) and isinstance(inhalt, bytes):
            inhalt = "%d Bytes, sha256 %s" % (len(inhalt), hashlib.sha256(inhalt).hexdigest())
        if not callable(erwartet[name]) and inhalt != erwartet[name]:
            zeige = (lambda x: x if isinstance(x, str) else "%d Bytes" % len(x))
            fehler.append("%s: %s statt %s" % (name, zeige(inhalt), zeige(erwartet[name])))
        if not windows and name in fall.danach_rechte and modus != fall.danach_rechte[name]:
            fehler.append("%s: Rechte %o statt %o" % (name, modus, fall.danach_rechte[name]))
        if name in fall.danach_besitzer and b["besitz"].get(name) != fall.danach_besitzer[name]:
            fehler.append("%s gehoert %s statt %s" % (name, b["besitz"].get(name),
                                                        fall.danach_besitzer[name]))
    return fehler


def vergleichen(fall, a, b):
    """Where two runs of the same case differ (output that a case only checks,
    such as the progress line with its rates, may differ; a Windows program
    ends the lines of its messages and of its version in CR LF)."""
    if WINDOWS:
        a = dict(a, stderr=a["stderr"].replace(b"\r\n", b"\n"))
        if fall.stdout is VERSION:
            a["stdout"] = a["stdout"].replace(b"\r\n", b"\n")
    return ["%s weicht ab" % k for k in ("status", "stdout", "stderr")
            if a[k] != b[k] and not callable(getattr(fall, k))] + \
           ["Datei %s weicht ab" % n for n in sorted(set(a["dateien"]) | set(b["dateien"]))
            if a["dateien"].get(n, (None,))[0] != b["dateien"].get(n, (None,))[0]]


def main():
    # A shell without job control starts a command in the background with
    # SIGINT and SIGQUIT ignored, and the programs under test would inherit
    # that: their cases of those signals need the default.
    for s in (signal.SIGINT, signal.SIGQUIT):
        if signal.getsignal(s) == signal.SIG_IGN:
            signal.signal(s, signal.SIG_DFL)
    p = argparse.ArgumentParser()
    p.add_argument("--programm", required=True)
    p.add_argument("--version", required=True)
    p.add_argument("--vor", default="")
    p.add_argument("--windows", action="store_true")
    p.add_argument("--vergleich", metavar="PROGRAMM",
                   help="jeden Fall auch mit diesem Programm laufen lassen und "
                        "Byte fuer Byte vergleichen")
    p.add_argument("--fall", action="append", help="nur diese Faelle")
    p.add_argument("--unter", default="",
                   help="was das Programm sonst umgibt, etwa tsan fuer ThreadSanitizer")
    p.add_argument("--eingriff", default="",
                   help="die vorgeladene Bibliothek, die Fehler in Systemaufrufe legt")
    o = p.parse_args()
    global WINDOWS, EINGRIFF
    WINDOWS = o.windows
    EINGRIFF = os.path.abspath(o.eingriff) if o.eingriff else ""
    o.programm = os.path.abspath(o.programm)
    print("PWD_SEED=%d" % SAAT)
    if o.vergleich:
        o.vergleich = os.path.abspath(o.vergleich)
        if not os.path.exists(o.vergleich):
            print("ausgelassen: %s fehlt, erst bauen" % o.vergleich)
            return 77
    ohne_nobody = nobody_geht(o.programm, o.vor) if not o.windows else ""
    ohne_einhaengen = nur_lesbar_geht() if os.geteuid() == 0 else "nur root haengt ein"
    ohne_attribute = attribute_gehen(False)
    ohne_faehigkeit = attribute_gehen(True)
    strace_geht = shutil.which("strace") is not None and subprocess.run(
        ["strace", "-qq", "-o", os.devnull, "-e", "inject=getpid:retval=1", "true"],
        capture_output=True).returncode == 0

    def ein_fall(f):
        b = beobachten(f, o.programm, o.vor)
        fehler = pruefen(f, b, o.version, o.windows)
        # What holds on Windows alone the native build does otherwise.
        if o.vergleich and not f.nur_windows:
            fehler += vergleichen(f, b, beobachten(f, o.vergleich, ""))
        return fehler

    faelle = [f for f in FAELLE if not o.fall or f.name in o.fall]
    def auslassen(f):
        if o.windows and f.nur_posix:
            return f.nur_posix
        if not o.windows and f.nur_windows:
            return f.nur_windows
        if f.strace and o.vor:
            return "strace zaehlt die Aufrufe des Programms, nicht die von --vor"
        if f.strace and not strace_geht:
            return "strace fehlt oder darf hier nicht verfolgen"
        if f.eingriff and not EINGRIFF:
            return "ohne die vorgeladene Bibliothek der Eingriffe (Windows, Kreuzbau, Sanitizer)"
        if (f.faeden is not None or f.prozessoren) and (o.vor or not strace_geht
                                                       or not shutil.which("taskset")):
            return "strace und taskset zaehlen die Faeden des Programms, nicht die von --vor"
        if f.besitzer and os.geteuid() != 0:
            return "nur root kann einer Datei einen anderen Besitzer geben"
        if f.speicher and not os.path.exists("/usr/bin/time"):
            return "/usr/bin/time fehlt (Paket time)"
        if f.nur_lesbar and ohne_einhaengen:
            return ohne_einhaengen
        if (f.attribute or f.danach_attribute) and ohne_attribute:
            return ohne_attribute
        if FAEHIGKEIT in str(f.attribute) and ohne_faehigkeit:
            return ohne_faehigkeit
        for emulator, grund in f.nicht_unter.items():
            if emulator in o.vor or emulator == o.unter:
                return grund
        return ohne_nobody if f.als_nobody else ""

    return tabelle.ausfuehren(faelle, ein_fall, auslassen)


if __name__ == "__main__":
    sys.exit(main())
