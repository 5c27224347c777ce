# SPDX-License-Identifier: MIT
"""How well and how fast pwdkrypt --passwort-finden finds a password.

    python3 bench/finden.py --programm build/bench/pwdkrypt [--kurz] [--saat N]

Every trial runs the real program twice in a temporary folder: it changes
a piece of prose under a random password of 1 to 255 bytes, lets
`--passwort-finden -o` find a password and opens the data with
`--passwort-datei`; a trial counts its bytes that come back right and the
confidence that the program stated. The prose (werkzeuge/prosa.py): the
Debian Installation Guide, a kind that the models never learn from, in the
six languages of the models and in further languages in Latin script; and
the held-back pieces of the kinds that they learn from. The figures: T = 8 L,
4 L and 2 L bytes of data per key of L bytes on both; T = 8 L for each
language; keys of 1 to 13 bytes on 300 bytes; how often an answer stated
at least 90 % (and 99 %) sure opens every byte; a known start of 2 L bytes
on prose and on random bytes; random bytes, which must find nothing; 2000
lines changed line by line; the search on 1 MiB beside `gzip -6` on the
same file; time and memory on larger files. --kurz takes a few lengths and
small files, for a run of seconds that shows the figures; neither form
checks them.
"""

import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

OBEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(OBEN, "werkzeuge"))
sys.path.insert(0, os.path.join(OBEN, "tests"))
import referenz  # noqa: E402
import prosa  # noqa: E402

MIB = 1 << 20


def aendern(passwort, daten):
    return referenz.chiffrat_bytes(passwort, daten) if passwort else daten


def zeilen_aendern(passwort, daten):
    return b"\n".join(aendern(passwort, z) for z in daten.split(b"\n"))


def lauf(programm, args, ordner):
    """The program's exit status, its time in seconds and its peak memory in
    KiB. The peak comes from GNU time, which starts the program from its own
    small process: a process that Python starts would count the peak of this
    Python process as well."""
    zeit = shutil.which("time", path="/usr/bin")
    befehl = [zeit, "-f", "%M", "-o", os.path.join(ordner, "spitze")] if zeit else []
    beginn = time.perf_counter()
    with open(os.path.join(ordner, "fehler"), "wb") as fehler:
        p = subprocess.run(befehl + [programm] + args, cwd=ordner, stdout=subprocess.DEVNULL,
                           stderr=fehler, check=False)
    dauer = time.perf_counter() - beginn
    spitze = 0
    if zeit:
        with open(os.path.join(ordner, "spitze"), encoding="ascii") as f:
            spitze = int(f.read().split()[-1])
    return p.returncode, dauer, spitze


class Pruefstand:
    def __init__(self, programm, ordner):
        self.programm = os.path.abspath(programm)
        self.ordner = ordner
        # (stated confidence, every byte right, the trial) of every trial
        # without a known start that found a password.
        self.aussagen = []

    def versuch(self, text, passwort, bekannt=b"", zeilen=False):
        """(bytes right, bytes in all, found at all)."""
        daten = zeilen_aendern(passwort, text) if zeilen else aendern(passwort, text)
        with open(os.path.join(self.ordner, "c.pwd"), "wb") as f:
            f.write(daten)
        args = ["--passwort-finden", "-o", "g.txt"]
        if zeilen:
            args.append("-z")
        if bekannt:
            with open(os.path.join(self.ordner, "anfang"), "wb") as f:
                f.write(bekannt)
            args.append("--bekannt=anfang")
        gefunden = os.path.join(self.ordner, "g.txt")
        if os.path.exists(gefunden):
            os.unlink(gefunden)
        status, _, _ = lauf(self.programm, args + ["c.pwd"], self.ordner)
        if status != 0:
            return 0, len(text), False
        with open(os.path.join(self.ordner, "fehler"), encoding="ascii") as f:
            gesagt = re.search(r"sicher zu (\d+) %", f.read())
        aus = subprocess.run([self.programm, "--passwort-datei=g.txt"] +
                             (["-z"] if zeilen else []) + ["c.pwd"],
                             cwd=self.ordner, capture_output=True, check=True).stdout
        richtig = sum(a == b for a, b in zip(aus, text))
        if gesagt and not bekannt:
            self.aussagen.append((int(gesagt.group(1)), richtig == len(text),
                                  "L = %d, T = %d" % (len(passwort), len(text))))
        return richtig, len(text), True


def kodieren(name, text):
    return [("%s-%s" % (name, k), text.encode(k, errors="replace"))
            for k in ("latin1", "utf-8")]


def ungesehen_stuecke(sprachen):
    """The kind that the models never saw, per language, in both
    encodings: {language: [(name, bytes)]}."""
    return {s: kodieren(s, prosa.ungesehen(s)) for s in sprachen}


def gelernt_stuecke():
    """The held-back pieces of the kinds that the models learn from."""
    stuecke = []
    for s in prosa.SPRACHEN:
        for art, text in prosa.zurueckgehalten(s):
            stuecke += kodieren("%s %s" % (art, s), text)
    return stuecke


def prozent(a, b):
    return 100.0 * a / b if b else 0.0


def reihe(stand, zufall, laengen, stuecke, faktor):
    """Trials of T = faktor * L: (whole, bytes right, bytes, lengths not
    whole)."""
    ganz = richtig = alle = 0
    falsch = []
    for l in laengen:
        _, text = zufall.choice(stuecke)
        t = faktor * l
        anfang = zufall.randrange(0, len(text) - t)
        r, n, _ = stand.versuch(text[anfang:anfang + t], zufall.randbytes(l))
        ganz += r == n
        richtig += r
        alle += n
        if r != n:
            falsch.append(l)
    return ganz, richtig, alle, falsch


def genauigkeit(stand, zufall, laengen, stuecke, art):
    zeilen = []
    for faktor in (8, 4, 2):
        ganz, richtig, alle, falsch = reihe(stand, zufall, laengen, stuecke, faktor)
        zeilen.append(("%s, T = %d L" % (art, faktor),
                       "%d von %d Versuchen ganz richtig (%.1f %%), %.2f %% der Bytes%s" % (
                           ganz, len(laengen), prozent(ganz, len(laengen)),
                           prozent(richtig, alle),
                           "; nicht ganz bei L = " + " ".join(map(str, falsch[:8])) +
                           (" ..." if len(falsch) > 8 else "") if falsch else "")))
    return zeilen


def je_sprache(stand, zufall, laengen, ungesehen):
    zeilen = []
    for sprache, stuecke in ungesehen.items():
        ganz, richtig, alle, _ = reihe(stand, zufall, laengen, stuecke, 8)
        zeilen.append(("ungesehen %s, T = 8 L" % sprache,
                       "%d von %d ganz (%.1f %%), %.2f %% der Bytes" % (
                           ganz, len(laengen), prozent(ganz, len(laengen)),
                           prozent(richtig, alle))))
    return zeilen


def kurze_schluessel(stand, zufall, runden, stuecke):
    ganz = versuche = 0
    for _ in range(runden):
        for l in range(1, 14):
            _, text = zufall.choice(stuecke)
            anfang = zufall.randrange(0, len(text) - 300)
            r, n, _ = stand.versuch(text[anfang:anfang + 300], zufall.randbytes(l))
            ganz += r == n
            versuche += 1
    return ("L = 1 bis 13 auf 300 Bytes, ungesehen",
            "%d von %d ganz richtig" % (ganz, versuche))


def zuversicht(stand):
    zeilen = []
    for grenze in (90, 99):
        gesagt = [ganz for s, ganz, _ in stand.aussagen if s >= grenze]
        falsch = [was for s, ganz, was in stand.aussagen if s >= grenze and not ganz]
        zeilen.append(("gesagt >= %d %% sicher" % grenze,
                       "%d von %d oeffnen jedes Byte (%.2f %%)%s" % (
                           sum(gesagt), len(gesagt), prozent(sum(gesagt), len(gesagt)),
                           "; nicht bei " + ", ".join(falsch[:4]) if falsch else "")))
    return zeilen


def bekannter_anfang(stand, zufall, laengen, stuecke):
    zeilen = []
    for art in ("Prosa", "Zufallsbytes"):
        ganz = 0
        for l in laengen:
            t = 2 * l + zufall.randrange(0, 8 * l)
            if art == "Prosa":
                _, text = zufall.choice(stuecke)
                anfang = zufall.randrange(0, len(text) - t)
                text = text[anfang:anfang + t]
            else:
                text = zufall.randbytes(t)
            r, n, _ = stand.versuch(text, zufall.randbytes(l), bekannt=text[:2 * l])
            ganz += r == n
        zeilen.append(("bekannter Anfang 2 L, " + art,
                       "%d von %d Versuchen ganz richtig" % (ganz, len(laengen))))
    return zeilen


def zufallsdaten(stand, zufall, anzahl):
    abgelehnt = 0
    for _ in range(anzahl):
        t = int(2 ** zufall.uniform(4, 17))
        _, _, gefunden = stand.versuch(zufall.randbytes(t), b"")
        abgelehnt += not gefunden
    return ("Zufallsbytes, 16 B bis 128 KiB",
            "%d von %d ohne Passwort (%.1f %%)" % (abgelehnt, anzahl, prozent(abgelehnt, anzahl)))


def zeilenweise(stand, zufall, anzahl_zeilen, stuecke):
    ergebnisse = []
    for name, text in stuecke:
        zeilen = [z for z in text.split(b"\n") if z][:anzahl_zeilen]
        daten = b"\n".join(zeilen) + b"\n"
        r, n, _ = stand.versuch(daten, zufall.randbytes(zufall.randrange(1, 256)), zeilen=True)
        ergebnisse.append("%s %s" % (name, "ganz" if r == n else "%d von %d Bytes" % (r, n)))
    return ("%d Zeilen mit -z" % anzahl_zeilen, ", ".join(ergebnisse))


def zeit_gegen_gzip(stand, runden):
    """The search on 1 MiB of prose and gzip -6 on the same file, in turn,
    both started alike."""
    text = "".join(prosa.stuecke("sprueche", "de")).encode()[:MIB]
    pfad = os.path.join(stand.ordner, "mib.pwd")
    with open(pfad, "wb") as f:
        f.write(aendern(b"ein verlorenes Passwort", text))
    suche, gzip = [], []
    for _ in range(runden):
        suche.append(lauf(stand.programm, ["--passwort-finden", "mib.pwd"], stand.ordner)[1])
        gzip.append(lauf(shutil.which("gzip"), ["-6", "-c", "mib.pwd"], stand.ordner)[1])
    s, g = statistics.median(suche), statistics.median(gzip)
    return ("1 MiB: Suche gegen gzip -6",
            "%.1f ms gegen %.1f ms, Verhaeltnis %.2f (Median aus %d)" % (
                1000 * s, 1000 * g, s / g, runden))


def groessen(stand, mib_liste):
    text = "".join(prosa.stuecke("sprueche", "en")).encode()
    werte = []
    for mib in mib_liste:
        pfad = os.path.join(stand.ordner, "gross.pwd")
        with open(pfad, "wb") as f:
            stueck = aendern(b"tulpen", text[: 6 * 65536])
            for _ in range(mib * MIB // len(stueck) + 1):
                f.write(stueck)
            f.truncate(mib * MIB)
        laeufe = [lauf(stand.programm, ["--passwort-finden", "gross.pwd"], stand.ordner)
                  for _ in range(3)]
        werte.append("%d MiB %.1f ms %d KiB" % (
            mib, 1000 * statistics.median(z for _, z, _ in laeufe),
            max(k for _, _, k in laeufe)))
    return ("Zeit und Speicher nach Groesse", ", ".join(werte))


def main():
    a = argparse.ArgumentParser(description=__doc__)
    a.add_argument("--programm", required=True)
    a.add_argument("--kurz", action="store_true", help="ein Lauf von Sekunden")
    a.add_argument("--saat", type=int, default=None)
    o = a.parse_args()
    saat = o.saat if o.saat is not None else random.SystemRandom().randrange(1 << 32)
    print("Saat %d" % saat)
    zufall = random.Random(saat)
    # The trials leave a few hundred MiB of data (up to 256 MiB of cipher
    # text for the sizes): all of it goes with the folder, also on a failure.
    with tempfile.TemporaryDirectory(prefix="finden-") as ordner:
        zeilen = messen(o.kurz, Pruefstand(o.programm, ordner), zufall)
    breite = max(len(n) for n, _ in zeilen)
    for name, wert in zeilen:
        print("%-*s  %s" % (breite, name, wert))
    return 0


def messen(kurz, stand, zufall):
    """The report's rows, short (seconds) or whole."""
    ungesehen = ungesehen_stuecke(prosa.SPRACHEN + prosa.WEITERE)
    sechs = [x for s in prosa.SPRACHEN for x in ungesehen[s]]
    gelernt = gelernt_stuecke()
    if kurz:
        laengen, kurze, zufall_n, texte, gzip_n, mib = (
            list(range(1, 256, 32)), 2, 20, sechs[:1], 3, [1, 4])
    else:
        laengen, kurze, zufall_n, texte, gzip_n, mib = (
            list(range(1, 256)) * 2, 40, 1000, sechs, 11, [1, 4, 16, 64, 256])
    return [
        *genauigkeit(stand, zufall, laengen, sechs, "ungesehen"),
        *genauigkeit(stand, zufall, laengen, gelernt, "zurueckgehalten"),
        *je_sprache(stand, zufall, laengen, ungesehen),
        kurze_schluessel(stand, zufall, kurze, sechs),
        *zuversicht(stand),
        *bekannter_anfang(stand, zufall, laengen, sechs),
        zufallsdaten(stand, zufall, zufall_n),
        zeilenweise(stand, zufall, 2000, texte),
        zeit_gegen_gzip(stand, gzip_n),
        groessen(stand, mib),
    ]


if __name__ == "__main__":
    sys.exit(main())
