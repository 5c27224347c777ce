# SPDX-License-Identifier: MIT
"""End-to-end tests of the pwdtest program.

Every case runs the real program in a fresh temporary directory and compares
its exit status, standard output, standard error and pwdtest.txt byte for
byte with what the reference model (referenz.py) says they must be.

    pwdtest_ende.py --programm PWDTEST --naht PWDTEST_NAHT --version X.Y.Z
                    [--vor "COMMAND ..."] [--windows] [--eingriff LIB]

--vor puts a command before every run (an emulator, or Valgrind); --windows
leaves out the cases that a Windows program cannot be given; --vergleich
runs every case with a second pair of programs as well (the native build
beside a cross build) and requires the same bytes from both;
--eingriff names the preloaded library that makes the close of pwdtest.txt
fail.

The transcript and pwdtest.txt end their lines with CR LF everywhere; the
diagnostics, the help and the version end them as the platform does. The
table writes those as on POSIX, with LF; for --windows every LF that is not
already part of a CR LF is expected as CR LF (a transcript has no other LF).

Failures are made to happen for real: a full disk (/dev/full), closed
streams, a terminal that has hung up, a write that fails once (injected by
strace), a refused access (as the unprivileged user nobody when run as
root), a failing close (a preloaded library) and a limit of the file size
(RLIMIT_FSIZE, with SIGXFSZ at its default). A case whose means is missing
here is left out with its reason.
"""

import argparse
import dataclasses
import errno
import os
import pty
import re
import resource
import select
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import referenz as ref  # noqa: E402
import tabelle  # noqa: E402

UNVERAENDERT = object()  # pwdtest.txt must still hold what it held before
FEHLT = None  # pwdtest.txt must not exist
ALT = b"alter Inhalt, der bleiben soll\r\n"
HILFE_FEHLT = b"Hilfe mit: pwdtest --hilfe\n"

# Cases that a Windows program cannot be given: its command line and its
# environment are UTF-16 text, so arbitrary bytes do not arrive as they are,
# and it has no /dev/full.
NUR_POSIX_BYTES = "Windows uebergibt Argumente als UTF-16-Text"
NUR_POSIX_VOLL = "Windows hat kein /dev/full"
NUR_POSIX_TERMINAL = "unter Wine kein Pseudoterminal"
NUR_POSIX_EINGRIFF = "strace, Benutzerwechsel und vorgeladene Bibliotheken nur unter POSIX"
NUR_POSIX_GRENZE = "Windows kennt weder SIGXFSZ noch eine Grenze der Dateigroesse"


@dataclasses.dataclass
class Fall:
    name: str
    args: list = dataclasses.field(default_factory=list)
    env: dict = dataclasses.field(default_factory=dict)
    status: int = 0
    stdout: object = None  # bytes, or a function that checks them
    stderr: bytes = b""
    datei: object = FEHLT
    vorher: object = None  # None, bytes, "verzeichnis" or "voll"
    # Where standard output and standard error go: "" two pipes; "voll"
    # stdout to /dev/full; "zu" stdout closed, "fehler_zu" stderr closed;
    # "eins" both into one pipe and "terminal" both to one pseudo-terminal
    # (the bytes read from it count as stdout, stderr stays empty);
    # "aufgelegt" stdout to a terminal that has hung up (SIGHUP ignored);
    # "datei" stdout to a regular file (outside the directory of the run).
    ausgabe: str = ""
    naht: str = ""  # PWD_NAHT_FEHLER for the seam build, "" for the real one
    strace: str = ""  # a failure injected by strace, e.g. "write:error=EIO:when=2"
    schliessfehler: str = ""  # the errno that the close of pwdtest.txt reports
    fremd: bool = False  # run as a user who may not write the directory
    grenze: int = None  # RLIMIT_FSIZE in bytes for the program, None for none
    nur_posix: str = ""


def lauf(passwort=ref.PASSWORT_VORGABE, quelle=ref.QUELLE_VORGABE, **kw):
    """A run that succeeds with these settings."""
    return dict(stdout=ref.mitschrift(passwort), datei=ref.testdatei(quelle), **kw)


def fehler(meldung, mit_hilfe=True):
    """A bad call: exit 2, only a diagnostic, pwdtest.txt untouched."""
    text = b"pwdtest: " + meldung + b"\n" + (HILFE_FEHLT if mit_hilfe else b"")
    return dict(status=2, stdout=b"", stderr=text, datei=UNVERAENDERT, vorher=ALT)


def zu_lang(wo, n):
    return fehler(b"Wert von " + wo + b" ist %d Bytes lang, erlaubt sind hoechstens 255" % n)


def hilfe_pruefen(out, ze):
    """The help, every line ended by the platform's line end ze."""
    assert out.startswith(b"Aufruf: pwdtest [OPTION]..." + ze), out[:40]
    assert out.endswith(ze), out[-40:]
    rest = out.replace(ze, b"")
    assert b"\r" not in rest and b"\n" not in rest, "Zeilenende nicht %r" % ze
    for wort in (b"--passwort", b"--quelle", b"--hilfe", b"--help", b"--version",
                 b"PWDTEST_PASSWORT", b"PWDTEST_QUELLE", b"255", b"gilt die letzte"):
        assert wort in out, wort


def bis(text, marke):
    """The transcript up to and including the line that ends with marke."""
    return text[: text.index(marke) + len(marke)]


def anfang_von(ganz, laenge=None):
    """pwdtest.txt ends where a write failed: a beginning of the whole file,
    and not all of it; of exactly `laenge` bytes, if given."""
    def pruefen(inhalt):
        assert len(inhalt) < len(ganz), "ganze Datei"
        assert laenge is None or len(inhalt) == laenge, "%d Bytes statt %d" % (
            len(inhalt), laenge)
        assert ganz.startswith(inhalt), "kein Anfang, Abweichung bei %d" % (
            erste_abweichung(inhalt, ganz))
    return pruefen


STANDARD = ref.mitschrift(ref.PASSWORT_VORGABE)
ERSTE_ZEILE = b"\r\nSchreibe pwdtest.txt... Bitte warten...\r\n"
VERZEICHNIS = b"pwdtest: pwdtest.txt kann nicht angelegt werden: ist ein Verzeichnis\n"
AUSGABE_EIO = b"pwdtest: Standardausgabe konnte nicht geschrieben werden: Ein-/Ausgabefehler\n"
AUSGABE_EPERM = (b"pwdtest: Standardausgabe konnte nicht geschrieben werden: "
                 b"Vorgang nicht erlaubt\n")
AUSGABE_ZU = b"pwdtest: Standardausgabe konnte nicht geschrieben werden: Datei nicht geoeffnet\n"
KURZ = b"abc"
ALLE_BYTES = bytes(range(1, 256))

FAELLE = [
    Fall("vorgaben", **lauf()),
    Fall("datei_wird_ersetzt", vorher=b"x" * 100000, **lauf()),
    Fall("passwort_ein_byte", args=[b"--passwort=a"], **lauf(b"a")),
    Fall("passwort_zwei_bytes", args=[b"--passwort", b"ab"], **lauf(b"ab")),
    Fall("passwort_leer", args=[b"--passwort="], **lauf(b"")),
    Fall("passwort_leer_getrennt", args=[b"--passwort", b""], **lauf(b"")),
    Fall("passwort_255", args=[b"--passwort=" + b"p" * 255], **lauf(b"p" * 255)),
    Fall("passwort_254", args=[b"--passwort", b"q" * 254], **lauf(b"q" * 254)),
    Fall("passwort_mit_strich", args=[b"--passwort", b"-h"], **lauf(b"-h")),
    Fall("passwort_zweimal", args=[b"--passwort=eins", b"--passwort=zwei"], **lauf(b"zwei")),
    Fall("passwort_umlaute", args=[b"--passwort=\xe4\xf6\xfc\xdf"],
         nur_posix=NUR_POSIX_BYTES, **lauf(b"\xe4\xf6\xfc\xdf")),
    Fall("passwort_alle_bytes", args=[b"--passwort=" + ALLE_BYTES],
         nur_posix=NUR_POSIX_BYTES, **lauf(ALLE_BYTES)),
    Fall("quelle_leer", args=[b"--quelle="], **lauf(quelle=b"")),
    Fall("quelle_kurz", args=[b"--quelle", KURZ], **lauf(quelle=KURZ)),
    Fall("quelle_255", args=[b"--quelle=" + b"z" * 255], **lauf(quelle=b"z" * 255)),
    Fall("quelle_alle_bytes", args=[b"--quelle", ALLE_BYTES],
         nur_posix=NUR_POSIX_BYTES, **lauf(quelle=ALLE_BYTES)),
    Fall("beide_und_ende_der_optionen",
         args=[b"--quelle=xy", b"--passwort=ab", b"--"], **lauf(b"ab", b"xy")),
    Fall("umgebung", env={"PWDTEST_PASSWORT": b"rose", "PWDTEST_QUELLE": KURZ},
         **lauf(b"rose", KURZ)),
    Fall("option_vor_umgebung", args=[b"--passwort=nelke", b"--quelle=xy"],
         env={"PWDTEST_PASSWORT": b"rose", "PWDTEST_QUELLE": b"q" * 300},
         **lauf(b"nelke", b"xy")),
    Fall("umgebung_leer", env={"PWDTEST_PASSWORT": b""}, **lauf(b"")),
    Fall("hilfe", args=[b"--hilfe"], stdout=hilfe_pruefen),
    Fall("hilfe_kurz", args=[b"-h", b"--unsinn"], stdout=hilfe_pruefen),
    Fall("hilfe_englisch", args=[b"--help", b"--unsinn"], stdout=hilfe_pruefen),
    Fall("version", args=[b"--version"], stdout=b"pwdtest %s\n"),
    # Help and version win over the lengths, which are checked later.
    Fall("hilfe_vor_zu_langem_wert", args=[b"--passwort=" + b"p" * 300, b"--hilfe"],
         stdout=hilfe_pruefen),
    Fall("version_vor_zu_langer_umgebung", args=[b"--version"],
         env={"PWDTEST_QUELLE": b"q" * 300}, stdout=b"pwdtest %s\n"),
    Fall("falsches_argument_vor_hilfe", args=[b"--unsinn", b"--hilfe"],
         **fehler(b"unbekannte Option '--unsinn'")),
    Fall("unbekannte_option", args=[b"--unsinn"], **fehler(b"unbekannte Option '--unsinn'")),
    # A long option may be cut to a prefix that names one option (or only
    # options of one meaning, as --hilfe and --help).
    Fall("abgekuerzte_option", args=[b"--pass=x"], **lauf(b"x")),
    Fall("abgekuerzt_getrennt", args=[b"--q", KURZ, b"--p", b"-h"], **lauf(b"-h", KURZ)),
    *[Fall("abgekuerzt_" + name, args=[arg, b"--unsinn"], stdout=hilfe_pruefen)
      for name, arg in (("hilfe", b"--hil"), ("help", b"--he"), ("h", b"--h"))],
    Fall("abgekuerzte_version", args=[b"--vers"], stdout=b"pwdtest %s\n"),
    Fall("abgekuerzt_ohne_wert", args=[b"--pa"], **fehler(b"Option --passwort braucht einen Wert")),
    Fall("abgekuerzte_hilfe_mit_wert", args=[b"--he=ja"],
         **fehler(b"unbekannte Option '--he=ja'")),
    Fall("nur_gleich", args=[b"--=x"], **fehler(b"unbekannte Option '--=x'")),
    Fall("laenger_als_die_option", args=[b"--passworte=x"],
         **fehler(b"unbekannte Option '--passworte=x'")),
    Fall("hilfe_mit_wert", args=[b"--help=ja"], **fehler(b"unbekannte Option '--help=ja'")),
    Fall("kurze_option", args=[b"-x"], **fehler(b"unbekannte Option '-x'")),
    Fall("steuerzeichen_werden_nicht_gezeigt", args=[b"--\x1b[2J\\"],
         **fehler(b"unbekannte Option '--\\x1b[2J\\x5c'")),
    Fall("lange_option_wird_gekuerzt", args=[b"--" + b"y" * 100],
         **fehler(b"unbekannte Option '--" + b"y" * 62 + b"...'")),
    Fall("argument", args=[b"datei.txt"], **fehler(b"unerwartetes Argument 'datei.txt'")),
    Fall("argument_mit_leerzeichen_und_rueckstrich", args=[b"mein text\\datei"],
         **fehler(b"unerwartetes Argument 'mein text\\x5cdatei'")),
    Fall("einzelner_strich", args=[b"-"], **fehler(b"unerwartetes Argument '-'")),
    Fall("argument_nach_ende", args=[b"--", b"--hilfe"],
         **fehler(b"unerwartetes Argument '--hilfe'")),
    Fall("passwort_ohne_wert", args=[b"--passwort"],
         **fehler(b"Option --passwort braucht einen Wert")),
    Fall("quelle_ohne_wert", args=[b"--passwort=a", b"--quelle"],
         **fehler(b"Option --quelle braucht einen Wert")),
    Fall("passwort_256", args=[b"--passwort=" + b"p" * 256], **zu_lang(b"--passwort", 256)),
    Fall("quelle_256", args=[b"--quelle", b"z" * 256], **zu_lang(b"--quelle", 256)),
    Fall("quelle_lang", args=[b"--quelle=" + b"z" * 5000], **zu_lang(b"--quelle", 5000)),
    Fall("umgebung_256", env={"PWDTEST_PASSWORT": b"p" * 256},
         **zu_lang(b"PWDTEST_PASSWORT", 256)),
    Fall("datei_ist_verzeichnis", vorher="verzeichnis", status=1, stdout=STANDARD,
         datei=UNVERAENDERT, stderr=VERZEICHNIS),
    # The diagnostic arrives between the transcript's lines where it was made.
    Fall("datei_ist_verzeichnis_ein_kanal", vorher="verzeichnis", ausgabe="eins", status=1,
         stdout=ERSTE_ZEILE + VERZEICHNIS + STANDARD[len(ERSTE_ZEILE):],
         datei=UNVERAENDERT),
    Fall("datei_ist_verzeichnis_terminal", vorher="verzeichnis", ausgabe="terminal",
         status=1, stdout=ERSTE_ZEILE + VERZEICHNIS + STANDARD[len(ERSTE_ZEILE):],
         datei=UNVERAENDERT, nur_posix=NUR_POSIX_TERMINAL),
    Fall("datei_zugriff_verweigert", vorher=ALT, fremd=True, status=1, stdout=STANDARD,
         datei=UNVERAENDERT, nur_posix=NUR_POSIX_EINGRIFF,
         stderr=b"pwdtest: pwdtest.txt kann nicht angelegt werden: Zugriff verweigert\n"),
    Fall("datei_platte_voll", vorher="voll", status=1, stdout=STANDARD,
         datei=UNVERAENDERT, nur_posix=NUR_POSIX_VOLL,
         stderr=b"pwdtest: pwdtest.txt konnte nicht geschrieben werden: "
                b"kein Platz mehr auf dem Datentraeger\n"),
    Fall("ausgabe_platte_voll", ausgabe="voll", status=1, stdout=b"",
         datei=ref.testdatei(ref.QUELLE_VORGABE), nur_posix=NUR_POSIX_VOLL,
         stderr=b"pwdtest: Standardausgabe konnte nicht geschrieben werden: "
                b"kein Platz mehr auf dem Datentraeger\n"),
    # The first write of the program is the whole of pwdtest.txt (its
    # transcript waits in the stream's buffer); it fails, the ones after it
    # would succeed. The close fails as well, later.
    Fall("datei_schreiben_scheitert_einmal", strace="write:error=ENOSPC:when=1",
         schliessfehler="EIO", status=1, stdout=STANDARD,
         datei=anfang_von(ref.testdatei(ref.QUELLE_VORGABE)), nur_posix=NUR_POSIX_EINGRIFF,
         stderr=b"pwdtest: pwdtest.txt konnte nicht geschrieben werden: "
                b"kein Platz mehr auf dem Datentraeger\n"),
    # The close fails after every write went through: the file is whole.
    Fall("datei_schliessen_scheitert", schliessfehler="EIO", status=1, stdout=STANDARD,
         datei=ref.testdatei(ref.QUELLE_VORGABE), nur_posix=NUR_POSIX_EINGRIFF,
         stderr=b"pwdtest: pwdtest.txt konnte nicht geschrieben werden: "
                b"Ein-/Ausgabefehler\n"),
    Fall("datei_schliessen_nicht_erlaubt", schliessfehler="EPERM", args=[b"--quelle=abc"],
         status=1, stdout=STANDARD, datei=ref.testdatei(KURZ), nur_posix=NUR_POSIX_EINGRIFF,
         stderr=b"pwdtest: pwdtest.txt konnte nicht geschrieben werden: "
                b"Vorgang nicht erlaubt\n"),
    # A file may grow to `grenze` bytes: the write that would pass the limit
    # fails with EFBIG instead of ending the program by SIGXFSZ. The file
    # holds the bytes up to the limit, in the middle of a line.
    Fall("datei_zu_gross", grenze=20000, status=1, stdout=STANDARD,
         datei=anfang_von(ref.testdatei(ref.QUELLE_VORGABE), 20000),
         nur_posix=NUR_POSIX_GRENZE,
         stderr=b"pwdtest: pwdtest.txt konnte nicht geschrieben werden: Datei zu gross\n"),
    # Standard output into a file under the same limit: the transcript so far
    # goes out before the diagnostic, the rest at the end, and that write
    # passes the limit.
    Fall("datei_und_ausgabe_zu_gross", grenze=100, ausgabe="datei", status=1,
         stdout=STANDARD[:100], datei=anfang_von(ref.testdatei(ref.QUELLE_VORGABE), 100),
         nur_posix=NUR_POSIX_GRENZE,
         stderr=b"pwdtest: pwdtest.txt konnte nicht geschrieben werden: Datei zu gross\n"
                b"pwdtest: Standardausgabe konnte nicht geschrieben werden: Datei zu gross\n"),
    # A terminal that has hung up takes no byte: a terminal writes line by
    # line, and the loss shows in the stream's error flag only.
    Fall("terminal_aufgelegt", ausgabe="aufgelegt", status=1, stdout=b"",
         datei=ref.testdatei(ref.QUELLE_VORGABE), stderr=AUSGABE_EIO,
         nur_posix=NUR_POSIX_TERMINAL),
    Fall("terminal_aufgelegt_hilfe", ausgabe="aufgelegt", args=[b"--hilfe"], status=1,
         stdout=b"", stderr=AUSGABE_EIO, nur_posix=NUR_POSIX_TERMINAL),
    Fall("terminal_aufgelegt_version", ausgabe="aufgelegt", args=[b"--version"], status=1,
         stdout=b"", stderr=AUSGABE_EIO, nur_posix=NUR_POSIX_TERMINAL),
    # The terminal takes the first line, then a write fails: nothing more
    # reaches it but the diagnostic.
    Fall("terminal_bricht_ab", ausgabe="terminal", strace="write:error=EIO:when=2",
         status=1, stdout=b"\r\n" + AUSGABE_EIO, datei=ref.testdatei(ref.QUELLE_VORGABE),
         nur_posix=NUR_POSIX_EINGRIFF),
    # A failed write keeps its true reason: on a terminal the write of a line
    # fails, into a pipe the flush at the end (the short source's file is
    # the first write).
    Fall("terminal_nicht_erlaubt", ausgabe="terminal", strace="write:error=EPERM:when=2",
         status=1, stdout=b"\r\n" + AUSGABE_EPERM, datei=ref.testdatei(ref.QUELLE_VORGABE),
         nur_posix=NUR_POSIX_EINGRIFF),
    Fall("leeren_nicht_erlaubt", args=[b"--quelle=abc"], strace="write:error=EPERM:when=2",
         status=1, stdout=b"", stderr=AUSGABE_EPERM, datei=ref.testdatei(KURZ),
         nur_posix=NUR_POSIX_EINGRIFF),
    # The flush before a diagnostic is the program's first write; it fails
    # once, and the loss counts like any other.
    Fall("ausgabe_scheitert_vor_meldung", vorher="verzeichnis", strace="write:error=EIO:when=1",
         status=1, stdout=b"", datei=UNVERAENDERT, stderr=VERZEICHNIS + AUSGABE_EIO,
         nur_posix=NUR_POSIX_EINGRIFF),
    Fall("ausgabe_geschlossen", ausgabe="zu", status=1, stdout=b"", stderr=AUSGABE_ZU,
         datei=ref.testdatei(ref.QUELLE_VORGABE)),
    # The seam build refuses allocation k. With the source "abc" passes 1 to
    # 3 take allocations 1-9, encrypting the demo 10-12, decrypting 13-15.
    Fall("speicher_erster_durchgang", naht="1", args=[b"--quelle=abc"], status=1,
         stdout=STANDARD, datei=b"",
         stderr=b"pwdtest: pwdtest.txt ist unvollstaendig: kein Speicher fuer das "
                b"Passwort mit 1 Bytes\n"),
    Fall("speicher_dritter_durchgang", naht="9", args=[b"--quelle=abc"], status=1,
         stdout=STANDARD, datei=ref.testdatei(b"ab"),
         stderr=b"pwdtest: pwdtest.txt ist unvollstaendig: kein Speicher fuer das "
                b"Passwort mit 3 Bytes\n"),
    Fall("speicher_verschluesselung", naht="11", args=[b"--quelle=abc"], status=1,
         stdout=bis(STANDARD, b"Verschluesselung...\r\n"), datei=ref.testdatei(KURZ),
         stderr=b"pwdtest: Verschluesselung gescheitert: kein Speicher\n"),
    Fall("speicher_entschluesselung", naht="13", args=[b"--quelle=abc"], status=1,
         stdout=bis(STANDARD, b"Entschluesselung...\r\n"), datei=ref.testdatei(KURZ),
         stderr=b"pwdtest: Entschluesselung gescheitert: kein Speicher\n"),
    Fall("speicher_reicht", naht="16", args=[b"--quelle=abc"], **lauf(quelle=KURZ)),
    # With a standard stream closed, pwdtest.txt would get its number: what
    # was meant for the stream while the file is open must not land in it.
    Fall("ausgabe_geschlossen_speicher", naht="1", args=[b"--quelle=abc"], ausgabe="zu",
         status=1, stdout=b"", datei=b"",
         stderr=b"pwdtest: pwdtest.txt ist unvollstaendig: kein Speicher fuer das "
                b"Passwort mit 1 Bytes\n" + AUSGABE_ZU),
    Fall("fehler_geschlossen_speicher", naht="1", args=[b"--quelle=abc"],
         ausgabe="fehler_zu", status=1, stdout=STANDARD, datei=b""),
]

# The user who runs a case that must be refused access, when the suite runs
# as root (root may write anywhere).
FREMD = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
# Shell lines that close a standard stream or ignore SIGHUP, then start the
# program.
HUELLE = {"zu": 'exec "$@" >&-', "fehler_zu": 'exec "$@" 2>&-',
          "aufgelegt": 'trap "" HUP; exec "$@"'}


def auslassen(fall, o):
    """Why this case cannot run here, or ""."""
    if o.windows and fall.nur_posix:
        return fall.nur_posix
    if fall.strace:
        if o.vor:
            return "strace zaehlt die Aufrufe des Programms, nicht die von --vor"
        if not o.strace:
            return "strace fehlt oder darf hier nicht verfolgen"
    if fall.ausgabe == "fehler_zu" and not o.ohne_fehler:
        return "mit geschlossener Standardfehlerausgabe startet --vor das Programm nicht"
    if fall.schliessfehler and not o.eingriff:
        return "keine Bibliothek fuer ein scheiterndes fclose (--eingriff)"
    if fall.fremd and o.fremd is None:
        return "als root ohne setpriv, oder nobody darf das Programm nicht starten"
    return ""


def pruefen_ob_moeglich(o):
    """Finds out once whether strace may trace here, whether a case can run
    as an unprivileged user, and whether the command of --vor runs the
    program with standard error closed (Valgrind does not)."""
    def geht(befehl):
        try:
            return subprocess.run(befehl, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=60).returncode == 0
        except OSError:
            return False
    o.strace = bool(shutil.which("strace")) and geht(
        ["strace", "-qq", "-o", os.devnull, "-e", "inject=getpid:retval=1", "true"])
    vor = [os.fsencode(a) for a in shlex.split(o.vor)]
    o.ohne_fehler = geht(["sh", "-c", HUELLE["fehler_zu"], "sh"] + vor + [o.programm, "--version"])
    if os.geteuid() != 0:
        o.fremd = []
    elif shutil.which("setpriv") and geht(FREMD + vor + [o.programm, "--version"]):
        o.fremd = FREMD
    else:
        o.fremd = None


def terminal_lesen(leiter, prozess):
    """Everything that arrives at the terminal until the program and every
    copy of the other end are gone."""
    daten = b""
    while True:
        bereit, _, _ = select.select([leiter], [], [], 300)
        if not bereit:
            prozess.kill()
            raise TimeoutError("Terminal")
        try:
            stueck = os.read(leiter, 65536)
        except OSError as e:
            if e.errno != errno.EIO:
                raise
            break
        if not stueck:
            break
        daten += stueck
    return daten


def beobachten(fall, programm, vor, version, o):
    """Runs one case and returns what it left: status, standard output,
    standard error, the state of pwdtest.txt and any other file it wrote."""
    with tempfile.TemporaryDirectory(prefix="pwdtest-") as ordner:
        ziel = os.path.join(ordner, "pwdtest.txt")
        if fall.vorher == "verzeichnis":
            os.mkdir(ziel)
        elif fall.vorher == "voll":
            os.symlink("/dev/full", ziel)
        elif fall.vorher is not None:
            with open(ziel, "wb") as f:
                f.write(fall.vorher)
        env = {k.encode(): v.encode() for k, v in os.environ.items()
               if not k.startswith("PWDTEST_") and k != "PWD_NAHT_FEHLER"}
        for k, v in fall.env.items():
            env[k.encode()] = v
        if fall.naht:
            env[b"PWD_NAHT_FEHLER"] = fall.naht.encode()
        befehl = []
        vorladen = []
        if fall.schliessfehler:
            env[b"PWD_SCHLIESSFEHLER"] = fall.schliessfehler.encode()
            if fall.strace:
                # For the program only, not for strace.
                vorladen = ["-E", "LD_PRELOAD=" + o.eingriff]
            else:
                env[b"LD_PRELOAD"] = os.fsencode(o.eingriff)
        if fall.ausgabe in HUELLE:
            befehl += ["sh", "-c", HUELLE[fall.ausgabe], "sh"]
        if fall.fremd:
            # The directory and the old file stay readable, but neither may
            # be written.
            befehl += o.fremd
            os.chmod(ordner, 0o555)
            if os.path.isfile(ziel):
                os.chmod(ziel, 0o444)
        if fall.strace:
            # LeakSanitizer cannot work under strace; the other cases look
            # for leaks.
            asan = env.get(b"ASAN_OPTIONS", b"")
            env[b"ASAN_OPTIONS"] = asan + (b":" if asan else b"") + b"detect_leaks=0"
            befehl += ["strace", "-qq", "-o", os.devnull, "-e", "inject=" + fall.strace]
            befehl += vorladen
        befehl = [os.fsencode(a) for a in befehl + shlex.split(vor)]
        befehl += [os.fsencode(programm)] + fall.args
        try:
            r = starten(fall, befehl, ordner, env)
        finally:
            os.chmod(ordner, 0o700)
        if os.path.islink(ziel):
            datei = ("verweis", os.readlink(ziel))
        elif os.path.isdir(ziel):
            datei = ("verzeichnis", tuple(os.listdir(ziel)))
        elif os.path.exists(ziel):
            with open(ziel, "rb") as f:
                datei = ("datei", f.read())
        else:
            datei = ("fehlt", None)
        return {"status": r.returncode, "stdout": r.stdout or b"", "stderr": r.stderr or b"",
                "datei": datei, "sonst": sorted(set(os.listdir(ordner)) - {"pwdtest.txt"})}


def aufgelegt_abwarten(geraet):
    """Waits until the terminal has hung up. A child that another thread
    starts at the same time holds a copy of the master side until it execs,
    and until the last copy is closed, writes still succeed."""
    for _ in range(1000):
        try:
            os.write(geraet, b"?")
        except OSError as e:
            if e.errno == errno.EIO:
                return
            raise
        time.sleep(0.01)
    raise AssertionError("das Terminal legt nicht auf")


def grenze_setzen(n):
    """For the child before its exec: no file may grow past n bytes."""
    def setzen():
        resource.setrlimit(resource.RLIMIT_FSIZE, (n, n))
    return setzen


def starten(fall, befehl, ordner, env):
    """Runs the command with its streams as the case wants them."""
    lauf = dict(cwd=ordner, env=env, stdin=subprocess.DEVNULL)
    if fall.grenze is not None:
        # Python ignores SIGXFSZ; restore_signals puts it back to its default
        # in the child, as a shell leaves it, so that it would end a program
        # that does not ignore it itself.
        lauf.update(preexec_fn=grenze_setzen(fall.grenze), restore_signals=True)
    if fall.ausgabe == "voll":
        with open("/dev/full", "wb") as voll:
            return subprocess.run(befehl, stdout=voll, stderr=subprocess.PIPE,
                                  timeout=300, **lauf)
    if fall.ausgabe == "datei":
        with tempfile.TemporaryFile() as aus:
            r = subprocess.run(befehl, stdout=aus, stderr=subprocess.PIPE, timeout=300, **lauf)
            aus.seek(0)
            r.stdout = aus.read()
            return r
    if fall.ausgabe == "eins":
        return subprocess.run(befehl, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=300, **lauf)
    if fall.ausgabe not in ("terminal", "aufgelegt"):
        return subprocess.run(befehl, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=300, **lauf)
    # A raw terminal, so that it passes every byte as it is.
    leiter, geraet = pty.openpty()
    tty.setraw(geraet)
    try:
        if fall.ausgabe == "aufgelegt":
            os.close(leiter)
            leiter = None
            aufgelegt_abwarten(geraet)
            return subprocess.run(befehl, stdout=geraet, stderr=subprocess.PIPE,
                                  timeout=300, **lauf)
        prozess = subprocess.Popen(befehl, stdout=geraet, stderr=geraet, **lauf)
        os.close(geraet)
        geraet = None
        daten = terminal_lesen(leiter, prozess)
        prozess.wait(timeout=300)
        return subprocess.CompletedProcess(befehl, prozess.returncode, daten, b"")
    finally:
        for ende in (leiter, geraet):
            if ende is not None:
                os.close(ende)


def auf_windows(text):
    """Output as a Windows program writes it: every LF that is not part of a
    CR LF, a line end of the platform, as CR LF."""
    return re.sub(rb"(?<!\r)\n", b"\r\n", text)


def pruefen(fall, b, version, windows):
    """What differs between an observed run and the case's expectations."""
    wie_plattform = auf_windows if windows else (lambda text: text)
    fehler_liste = []
    if b["status"] != fall.status:
        fehler_liste.append("Status %d statt %d" % (b["status"], fall.status))
    erwartet = fall.stdout
    if isinstance(erwartet, bytes) and b"%s" in erwartet:
        erwartet = erwartet % version.encode()
    if callable(erwartet):
        try:
            erwartet(b["stdout"], wie_plattform(b"\n"))
        except AssertionError as e:
            fehler_liste.append("Standardausgabe: %r" % (e,))
    elif b["stdout"] != wie_plattform(erwartet):
        fehler_liste.append("Standardausgabe %r\n  statt %r" % (
            b["stdout"][:300], wie_plattform(erwartet)[:300]))
    if b["stderr"] != wie_plattform(fall.stderr):
        fehler_liste.append("Standardfehler %r\n  statt %r" % (
            b["stderr"], wie_plattform(fall.stderr)))

    art, inhalt = b["datei"]
    if fall.datei is UNVERAENDERT:
        vorher = {"verzeichnis": ("verzeichnis", ()), "voll": ("verweis", "/dev/full")}
        if (art, inhalt) != vorher.get(fall.vorher, ("datei", fall.vorher)):
            fehler_liste.append("pwdtest.txt veraendert: %s" % art)
    elif fall.datei is FEHLT:
        if art != "fehlt":
            fehler_liste.append("pwdtest.txt angelegt")
    elif art != "datei":
        fehler_liste.append("pwdtest.txt: %s" % art)
    elif callable(fall.datei):
        try:
            fall.datei(inhalt)
        except AssertionError as e:
            fehler_liste.append("pwdtest.txt: %r" % (e,))
    elif inhalt != fall.datei:
        fehler_liste.append("pwdtest.txt: %d Bytes statt %d, erste Abweichung bei %d"
                            % (len(inhalt), len(fall.datei), erste_abweichung(inhalt, fall.datei)))
    if b["sonst"]:
        fehler_liste.append("weitere Dateien: %s" % b["sonst"])
    return fehler_liste


def vergleichen(a, b):
    """Where two runs of the same case differ."""
    return ["%s weicht ab: %r\n  gegen %r" % (k, a[k] if k != "datei" else a[k][0],
                                             b[k] if k != "datei" else b[k][0])
            for k in a if a[k] != b[k]]


def erste_abweichung(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--programm", required=True)
    p.add_argument("--naht", required=True)
    p.add_argument("--version", required=True)
    p.add_argument("--vor", default="")
    p.add_argument("--windows", action="store_true")
    p.add_argument("--eingriff", help="die vorgeladene Bibliothek, die fclose scheitern laesst")
    p.add_argument("--vergleich", nargs=2, metavar=("PROGRAMM", "NAHT"),
                   help="jeden Fall auch mit diesen Programmen laufen lassen und "
                        "Byte fuer Byte vergleichen")
    p.add_argument("--fall", action="append", help="nur diese Faelle")
    o = p.parse_args()
    o.programm, o.naht = os.path.abspath(o.programm), os.path.abspath(o.naht)
    if o.vergleich:
        o.vergleich = [os.path.abspath(x) for x in o.vergleich]
    if o.vergleich and not all(os.path.exists(x) for x in o.vergleich):
        print("ausgelassen: %s fehlt, erst bauen" % " oder ".join(o.vergleich))
        return 77
    if o.eingriff:
        o.eingriff = os.path.abspath(o.eingriff)
    pruefen_ob_moeglich(o)

    def ein_fall(f):
        b = beobachten(f, o.naht if f.naht else o.programm, o.vor, o.version, o)
        fehler_liste = pruefen(f, b, o.version, o.windows)
        if o.vergleich:
            v = beobachten(f, o.vergleich[1] if f.naht else o.vergleich[0], "", o.version, o)
            if o.windows:
                # The native program ends its own lines with LF.
                v["stdout"], v["stderr"] = auf_windows(v["stdout"]), auf_windows(v["stderr"])
            fehler_liste += vergleichen(b, v)
        return fehler_liste

    faelle = [f for f in FAELLE if not o.fall or f.name in o.fall]
    return tabelle.ausfuehren(faelle, ein_fall, lambda f: auslassen(f, o))


if __name__ == "__main__":
    sys.exit(main())
