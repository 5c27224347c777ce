"""End-to-end tests of the pwdtest program.

Every case runs the real program in a fresh temporary directory and compares
its exit status, standard output, standard error and pwdtest.txt byte for
byte with what the reference model (referenz.py) says they must be.

    ende.py --programm PWDTEST --naht PWDTEST_NAHT --version X.Y.Z
            [--vor "COMMAND ..."] [--windows]

--vor puts a command before every run (an emulator, or Valgrind); --windows
leaves out the cases that a Windows program cannot be given; --vergleich
runs every case with a second pair of programs as well (the native build
beside a cross build) and requires the same bytes from both.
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
    stderr: bytes = b""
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
         stderr=b"pwdtest: pwdtest.txt kann nicht angelegt werden: ist ein Verzeichnis\r\n"),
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


def beobachten(fall, programm, vor, version):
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
        befehl = [os.fsencode(a) for a in shlex.split(vor)]
        befehl += [os.fsencode(programm)] + fall.args
        ausgabe = open("/dev/full", "wb") if fall.stdout_voll else subprocess.PIPE
        try:
            r = subprocess.run(befehl, cwd=ordner, env=env, stdin=subprocess.DEVNULL,
                               stdout=ausgabe, stderr=subprocess.PIPE, timeout=300)
        finally:
            if fall.stdout_voll:
                ausgabe.close()
        if os.path.islink(ziel):
            datei = ("verweis", os.readlink(ziel))
        elif os.path.isdir(ziel):
            datei = ("verzeichnis", tuple(os.listdir(ziel)))
        elif os.path.exists(ziel):
            with open(ziel, "rb") as f:
                datei = ("datei", f.read())
        else:
            datei = ("fehlt", None)
        return {"status": r.returncode, "stdout": r.stdout or b"", "stderr": r.stderr,
                "datei": datei, "sonst": sorted(set(os.listdir(ordner)) - {"pwdtest.txt"})}


def pruefen(fall, b, version):
    """What differs between an observed run and the case's expectations."""
    fehler_liste = []
    if b["status"] != fall.status:
        fehler_liste.append("Status %d statt %d" % (b["status"], fall.status))
    erwartet = fall.stdout
    if isinstance(erwartet, bytes) and b"%s" in erwartet:
        erwartet = erwartet % version.encode()
    if callable(erwartet):
        try:
            erwartet(b["stdout"])
        except AssertionError as e:
            fehler_liste.append("Standardausgabe: %r" % (e,))
    elif b["stdout"] != erwartet:
        fehler_liste.append("Standardausgabe %r\n  statt %r" % (b["stdout"][:300], erwartet[:300]))
    if b["stderr"] != fall.stderr:
        fehler_liste.append("Standardfehler %r\n  statt %r" % (b["stderr"], fall.stderr))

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

    def ein_fall(f):
        b = beobachten(f, o.naht if f.naht else o.programm, o.vor, o.version)
        fehler_liste = pruefen(f, b, o.version)
        if o.vergleich:
            v = beobachten(f, o.vergleich[1] if f.naht else o.vergleich[0], "", o.version)
            fehler_liste += vergleichen(b, v)
        return fehler_liste

    faelle = [f for f in FAELLE if not o.fall or f.name in o.fall]
    bestanden = durchgefallen = ausgelassen = 0
    with concurrent.futures.ThreadPoolExecutor(min(8, os.cpu_count() or 2)) as pool:
        laeufe = {}
        for f in faelle:
            if o.windows and f.nur_posix:
                print("ausgelassen %s: %s" % (f.name, f.nur_posix))
                ausgelassen += 1
                continue
            laeufe[f.name] = pool.submit(ein_fall, f)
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
