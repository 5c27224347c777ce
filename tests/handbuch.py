# SPDX-License-Identifier: MIT
"""Checks a manual page against its program.

    handbuch.py --seite man/NAME.1 --version X.Y.Z --programm PROGRAMM

The page must render without a warning (mandoc and groff, whichever is
installed), hold the sections of a manual page in their order and name the
project's version. The options, environment variables and exit statuses
that the program's --hilfe lists must be exactly those that the page lists.
Exits 77 (skipped) with the reason when no renderer is installed.
"""

import argparse
import re
import shutil
import subprocess
import sys

ABSCHNITTE = ["BEZEICHNUNG", "UEBERSICHT", "BESCHREIBUNG", "OPTIONEN", "UMGEBUNG",
              "DATEIEN", "RUECKGABEWERT", "BEISPIELE", "SICHERHEIT", "SIEHE AUCH"]

OPTION = re.compile(r"(?<![\w-])--?[A-Za-z][\w-]*")
VARIABLE = re.compile(r"\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\b")
ZAHL = re.compile(r"(?<![\w.])\d+(?![\w.])")


def uebersprungen(grund):
    print("uebersprungen: " + grund)
    sys.exit(77)


def pruefen(bedingung, meldung):
    if not bedingung:
        print("FEHLER: " + meldung)
        sys.exit(1)


def warnungen(seite):
    """Every renderer found, with what it says about the page."""
    laeufe = {
        "mandoc": ["mandoc", "-T", "lint", "-W", "warning", seite],
        "groff": ["groff", "-man", "-ww", "-z", seite],
    }
    gefunden = {n: a for n, a in laeufe.items() if shutil.which(n)}
    if not gefunden:
        uebersprungen("weder mandoc noch groff installiert")
    for name, aufruf in gefunden.items():
        lauf = subprocess.run(aufruf, capture_output=True, text=True, check=False)
        ausgabe = (lauf.stdout + lauf.stderr).strip()
        pruefen(lauf.returncode == 0 and not ausgabe,
                f"{name} meldet (Status {lauf.returncode}):\n{ausgabe}")
        print(f"{name}: ohne Warnung")


def abschnitte(quelle):
    """The page's sections: heading -> its source lines."""
    teile = {}
    name = None
    for zeile in quelle.splitlines():
        if zeile.startswith(".SH "):
            name = zeile[4:].strip().strip('"')
            teile[name] = []
        elif name is not None:
            teile[name].append(zeile)
    return teile


def klartext(zeile):
    """A roff source line with its escapes for dashes and fonts undone."""
    return re.sub(r"\\f[BIRP]", "", zeile.replace("\\-", "-"))


def marken(zeilen):
    """The tag lines of a section: the line after each .TP."""
    return [klartext(zeilen[i + 1]) for i, z in enumerate(zeilen[:-1])
            if z.strip() == ".TP"]


def aus_hilfe(hilfe):
    """Options, environment variables and exit statuses named by --hilfe."""
    optionen = set()
    for zeile in hilfe.splitlines():
        if re.match(r"\s+-", zeile):
            optionen |= set(OPTION.findall(re.split(r"\s{2,}", zeile.strip())[0]))
    absatz = next((a for a in hilfe.split("\n\n") if a.startswith("Rueckgabewert")), "")
    return optionen, set(VARIABLE.findall(hilfe)), set(ZAHL.findall(absatz))


def aus_seite(teile):
    optionen = set()
    for marke in marken(teile["OPTIONEN"]):
        optionen |= set(OPTION.findall(marke))
    variablen = set()
    for marke in marken(teile["UMGEBUNG"]):
        variablen |= set(VARIABLE.findall(marke))
    stati = set()
    for marke in marken(teile["RUECKGABEWERT"]):
        stati |= set(ZAHL.findall(marke))
    return optionen, variablen, stati


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--seite", required=True)
    p.add_argument("--version", required=True)
    p.add_argument("--programm", required=True)
    a = p.parse_args()

    with open(a.seite, encoding="ascii") as f:
        quelle = f.read()
    warnungen(a.seite)

    teile = abschnitte(quelle)
    pruefen(list(teile) == ABSCHNITTE,
            f"Abschnitte {list(teile)}, erwartet {ABSCHNITTE}")
    kopf = next(z for z in quelle.splitlines() if z.startswith(".TH "))
    pruefen(f'"pwd {a.version}"' in kopf, f"Kopfzeile ohne Version {a.version}: {kopf}")

    lauf = subprocess.run([a.programm, "--hilfe"], capture_output=True, check=False)
    pruefen(lauf.returncode == 0 and not lauf.stderr,
            f"--hilfe: Status {lauf.returncode}, Fehlerausgabe {lauf.stderr!r}")
    hilfe = lauf.stdout.decode("ascii").replace("\r\n", "\n")

    for art, aus_h, aus_s in zip(("Optionen", "Umgebungsvariablen", "Rueckgabewerte"),
                                 aus_hilfe(hilfe), aus_seite(teile)):
        pruefen(aus_h, f"--hilfe nennt keine {art}")
        pruefen(aus_h == aus_s, f"{art}: nur in --hilfe {sorted(aus_h - aus_s)}, "
                f"nur in der Seite {sorted(aus_s - aus_h)}")
        print(f"{art}: {' '.join(sorted(aus_h))}")


if __name__ == "__main__":
    main()
