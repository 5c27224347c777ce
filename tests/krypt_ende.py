# SPDX-License-Identifier: MIT
"""End-to-end cases of the pwdkrypt program, one Fall each: its call, its
folder before the run, what the run meets and what must come of it. The
runner, krypt_lauf.py, runs them and compares every byte; the reference
model (referenz.py) says what the bytes must be.

    krypt_ende.py --programm PWDKRYPT --version X.Y.Z
                  [--vor "COMMAND ..."] [--windows] [--vergleich NATIV]

See krypt_lauf.py for the options.
"""

import errno
import os
import re
import signal
import sys
import textwrap

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import referenz as ref  # noqa: E402
import krypt_lauf as lauf  # noqa: E402
from krypt_lauf import (BLOCK_GROESSE, FAEHIGKEIT, FIFO, MIB, SOCKEL, VERSION,  # noqa: E402
                        VERZEICHNIS, ZUFALL, Fall, Gross, Strom, kette)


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

HILFE_FEHLT = b"Hilfe mit: pwdkrypt --hilfe\n"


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
    if lauf.WINDOWS:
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
          ("datei_stdin_strich", [b"--passwort-datei=/dev/stdin", b"-"], "", "<a.bin",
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


if __name__ == "__main__":
    sys.exit(lauf.main(FAELLE))
