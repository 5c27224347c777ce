"""End-to-end tests of the pwdtest program.

Every case runs the real program in a fresh temporary directory and compares
its exit status, standard output, standard error and pwdtest.txt byte for
byte with what the reference model (referenz.py) says they must be.

    ende.py --programm PWDTEST --naht PWDTEST_NAHT --version X.Y.Z
            [--vor "COMMAND ..."] [--windows]

--vor puts a command before every run (an emulator, or Valgrind); --windows
leaves out the cases that a Windows program cannot be given.
"""

import argparse
import concurrent.futures
import dataclasses
import os
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import referenz as ref  # noqa: E402

UNVERAENDERT = object()  # pwdtest.txt must still hold what it held before
FEHLT = None  # pwdtest.txt must not exist
ALT = b"alter Inhalt, der bleiben soll\r\n"
HILFE_FEHLT = b"Hilfe mit: pwdtest --hilfe\r\n"

# Cases that a Windows program cannot be given: its command line and its
# environment are UTF-16 text, so arbitrary bytes do not arrive as they are,
# and it has no /dev/full.
NUR_POSIX_BYTES = "Windows uebergibt Argumente als UTF-16-Text"
NUR_POSIX_VOLL = "Windows hat kein /dev/full"


@dataclasses.dataclass
class Fall:
    name: str
    args: list = dataclasses.field(default_factory=list)
    env: dict = dataclasses.field(default_factory=dict)
    status: int = 0
    stdout: object = None  # bytes, or a function that checks them
    stderr: object = b""  # bytes, or a tuple of accepted byte strings
    datei: object = FEHLT
    vorher: object = None  # None, bytes, "verzeichnis" or "voll"
    stdout_voll: bool = False
    naht: str = ""  # PWD_NAHT_FEHLER for the seam build, "" for the real one
    nur_posix: str = ""


def lauf(password=ref.DEFAULT_PASSWORD, source=ref.DEFAULT_SOURCE, **kw):
    """A run that succeeds with these settings."""
    return dict(stdout=ref.transcript(password), datei=ref.test_file(source), **kw)


def fehler(meldung, mit_hilfe=True):
    """A bad call: exit 2, only a diagnostic, pwdtest.txt untouched."""
    text = b"pwdtest: " + meldung + b"\r\n" + (HILFE_FEHLT if mit_hilfe else b"")
    return dict(status=2, stdout=b"", stderr=text, datei=UNVERAENDERT, vorher=ALT)


def zu_lang(wo, n):
    return fehler(b"Wert von " + wo + b" ist %d Bytes lang, erlaubt sind hoechstens 255" % n)


def hilfe_pruefen(out):
    assert out.startswith(b"Aufruf: pwdtest [OPTION]...\r\n"), out[:40]
    assert out.count(b"\n") == out.count(b"\r\n"), "LF ohne CR"
    for wort in (b"--passwort", b"--quelle", b"--hilfe", b"--version",
                 b"PWDTEST_PASSWORT", b"PWDTEST_QUELLE", b"255", b"gilt die letzte"):
        assert wort in out, wort


def bis(text, marke):
    """The transcript up to and including the line that ends with marke."""
    return text[: text.index(marke) + len(marke)]


STANDARD = ref.transcript(ref.DEFAULT_PASSWORD)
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
    Fall("quelle_leer", args=[b"--quelle="], **lauf(source=b"")),
    Fall("quelle_kurz", args=[b"--quelle", KURZ], **lauf(source=KURZ)),
    Fall("quelle_255", args=[b"--quelle=" + b"z" * 255], **lauf(source=b"z" * 255)),
    Fall("quelle_alle_bytes", args=[b"--quelle", ALLE_BYTES],
         nur_posix=NUR_POSIX_BYTES, **lauf(source=ALLE_BYTES)),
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
    Fall("version", args=[b"--version"], stdout=b"pwdtest %s\r\n"),
    Fall("unbekannte_option", args=[b"--unsinn"], **fehler(b"unbekannte Option '--unsinn'")),
    Fall("abgekuerzte_option", args=[b"--pass=x"], **fehler(b"unbekannte Option '--pass=x'")),
    Fall("kurze_option", args=[b"-x"], **fehler(b"unbekannte Option '-x'")),
    Fall("steuerzeichen_werden_nicht_gezeigt", args=[b"--\x1b[2J\\"],
         **fehler(b"unbekannte Option '--\\x1b[2J\\x5c'")),
    Fall("lange_option_wird_gekuerzt", args=[b"--" + b"y" * 100],
         **fehler(b"unbekannte Option '--" + b"y" * 62 + b"...'")),
    Fall("argument", args=[b"datei.txt"], **fehler(b"unerwartetes Argument 'datei.txt'")),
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
         datei=UNVERAENDERT,
         stderr=(b"pwdtest: pwdtest.txt kann nicht angelegt werden: ist ein Verzeichnis\r\n",
                 b"pwdtest: pwdtest.txt kann nicht angelegt werden: Zugriff verweigert\r\n")),
    Fall("datei_platte_voll", vorher="voll", status=1, stdout=STANDARD,
         datei=UNVERAENDERT, nur_posix=NUR_POSIX_VOLL,
         stderr=b"pwdtest: pwdtest.txt konnte nicht geschrieben werden: "
                b"kein Platz mehr auf dem Datentraeger\r\n"),
    Fall("ausgabe_platte_voll", stdout_voll=True, status=1, stdout=b"",
         datei=ref.test_file(ref.DEFAULT_SOURCE), nur_posix=NUR_POSIX_VOLL,
         stderr=b"pwdtest: Standardausgabe konnte nicht geschrieben werden: "
                b"kein Platz mehr auf dem Datentraeger\r\n"),
    # The seam build refuses allocation k. With the source "abc" passes 1 to
    # 3 take allocations 1-9, encrypting the demo 10-12, decrypting 13-15.
    Fall("speicher_erster_durchgang", naht="1", args=[b"--quelle=abc"], status=1,
         stdout=STANDARD, datei=b"",
         stderr=b"pwdtest: pwdtest.txt ist unvollstaendig: kein Speicher fuer das "
                b"Passwort mit 1 Bytes\r\n"),
    Fall("speicher_dritter_durchgang", naht="9", args=[b"--quelle=abc"], status=1,
         stdout=STANDARD, datei=ref.test_file(b"ab"),
         stderr=b"pwdtest: pwdtest.txt ist unvollstaendig: kein Speicher fuer das "
                b"Passwort mit 3 Bytes\r\n"),
    Fall("speicher_verschluesselung", naht="11", args=[b"--quelle=abc"], status=1,
         stdout=bis(STANDARD, b"Verschluesselung...\r\n"), datei=ref.test_file(KURZ),
         stderr=b"pwdtest: Verschluesselung gescheitert: kein Speicher\r\n"),
    Fall("speicher_entschluesselung", naht="13", args=[b"--quelle=abc"], status=1,
         stdout=bis(STANDARD, b"Entschluesselung...\r\n"), datei=ref.test_file(KURZ),
         stderr=b"pwdtest: Entschluesselung gescheitert: kein Speicher\r\n"),
    Fall("speicher_reicht", naht="16", args=[b"--quelle=abc"], **lauf(source=KURZ)),
]


def ausfuehren(fall, optionen):
    with tempfile.TemporaryDirectory(prefix="pwdtest-") as ordner:
        ziel = os.path.join(ordner, "pwdtest.txt")
        if fall.vorher == "verzeichnis":
            os.mkdir(ziel)
        elif fall.vorher == "voll":
            os.symlink("/dev/full", ziel)
        elif fall.vorher is not None:
            with open(ziel, "wb") as f:
                f.write(fall.vorher)
        env = {k: v for k, v in os.environ.items() if not k.startswith("PWDTEST_")}
        env.pop("PWD_NAHT_FEHLER", None)
        envb = {k.encode(): v.encode() for k, v in env.items()}
        for k, v in fall.env.items():
            envb[k.encode()] = v
        if fall.naht:
            envb[b"PWD_NAHT_FEHLER"] = fall.naht.encode()
        programm = optionen.naht if fall.naht else optionen.programm
        befehl = [os.fsencode(a) for a in shlex.split(optionen.vor)]
        befehl += [os.fsencode(programm)] + fall.args
        ausgabe = open("/dev/full", "wb") if fall.stdout_voll else subprocess.PIPE
        try:
            r = subprocess.run(befehl, cwd=ordner, env=envb, stdin=subprocess.DEVNULL,
                               stdout=ausgabe, stderr=subprocess.PIPE, timeout=300)
        finally:
            if fall.stdout_voll:
                ausgabe.close()
        out = r.stdout or b""
        fehler_liste = []

        erwartet = fall.stdout
        if isinstance(erwartet, bytes) and b"%s" in erwartet:
            erwartet = erwartet % optionen.version.encode()
        if r.returncode != fall.status:
            fehler_liste.append("Status %d statt %d" % (r.returncode, fall.status))
        if callable(erwartet):
            try:
                erwartet(out)
            except AssertionError as e:
                fehler_liste.append("Standardausgabe: %r" % (e,))
        elif out != erwartet:
            fehler_liste.append("Standardausgabe %r\n  statt %r" % (out[:300], erwartet[:300]))
        fehler_erwartet = fall.stderr if isinstance(fall.stderr, tuple) else (fall.stderr,)
        if r.stderr not in fehler_erwartet:
            fehler_liste.append("Standardfehler %r\n  statt %r" % (r.stderr, fehler_erwartet))

        if fall.datei is UNVERAENDERT:
            if fall.vorher == "verzeichnis":
                if not os.path.isdir(ziel) or os.listdir(ziel):
                    fehler_liste.append("Verzeichnis pwdtest.txt veraendert")
            elif fall.vorher == "voll":
                if os.readlink(ziel) != "/dev/full":
                    fehler_liste.append("Verweis pwdtest.txt veraendert")
            else:
                with open(ziel, "rb") as f:
                    if f.read() != fall.vorher:
                        fehler_liste.append("pwdtest.txt veraendert")
        elif fall.datei is FEHLT:
            if os.path.lexists(ziel):
                fehler_liste.append("pwdtest.txt angelegt")
        else:
            try:
                with open(ziel, "rb") as f:
                    inhalt = f.read()
            except OSError as e:
                inhalt = None
                fehler_liste.append("pwdtest.txt: %s" % e)
            if inhalt is not None and inhalt != fall.datei:
                fehler_liste.append("pwdtest.txt: %d Bytes statt %d, erste Abweichung bei %s"
                                    % (len(inhalt), len(fall.datei), erste_abweichung(inhalt, fall.datei)))
        leftovers = sorted(set(os.listdir(ordner)) - {"pwdtest.txt"})
        if leftovers:
            fehler_liste.append("weitere Dateien: %s" % leftovers)
        return fehler_liste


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
    p.add_argument("--fall", action="append", help="nur diese Faelle")
    optionen = p.parse_args()

    faelle = [f for f in FAELLE if not optionen.fall or f.name in optionen.fall]
    bestanden = durchgefallen = ausgelassen = 0
    arbeiter = min(8, os.cpu_count() or 2)
    with concurrent.futures.ThreadPoolExecutor(arbeiter) as pool:
        laeufe = {}
        for f in faelle:
            if optionen.windows and f.nur_posix:
                print("ausgelassen %s: %s" % (f.name, f.nur_posix))
                ausgelassen += 1
                continue
            laeufe[f.name] = pool.submit(ausfuehren, f, optionen)
        for name, zukunft in laeufe.items():
            fehler_liste = zukunft.result()
            if fehler_liste:
                durchgefallen += 1
                print("FEHLER %s:\n  %s" % (name, "\n  ".join(fehler_liste)))
            else:
                bestanden += 1
                print("ok %s" % name)
    print("%d passed, %d failed, %d skipped" % (bestanden, durchgefallen, ausgelassen))
    return 1 if durchgefallen or not bestanden else 0


if __name__ == "__main__":
    sys.exit(main())
