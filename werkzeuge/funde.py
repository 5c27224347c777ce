# SPDX-License-Identifier: MIT
"""The shared cases of the password search, tests/daten/funde.json.

`daten(fall)` makes a case's bytes (the original, the cipher text and the
known start) with the independent model tests/referenz.py, so the Python
tests can import it; `--schreiben PWDKRYPT` asks pwdkrypt --passwort-finden
for each case and writes its answer into the table as 'erwartet';
`--pruefen PWDKRYPT` compares pwdkrypt's answers with the table and exits 1
on the first that differs.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

wurzel = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(wurzel, "tests"))
import referenz  # noqa: E402

tabelle = os.path.join(wurzel, "tests", "daten", "funde.json")


def laden():
    with open(tabelle, encoding="utf-8") as datei:
        return json.load(datei)


def original(fall):
    if "binaer" in fall:
        return bytes((i * i * 31 + i * 7 + 3) % 256 for i in range(fall["binaer"]))
    if "zufall" in fall:
        x = fall["saat"]
        aus = bytearray()
        for _ in range(fall["zufall"]):
            x ^= (x << 13) & 0xFFFFFFFF
            x ^= x >> 17
            x ^= (x << 5) & 0xFFFFFFFF
            aus.append(x & 0xFF)
        return bytes(aus)
    with open(os.path.join(wurzel, "tests", "daten", fall["text"]), encoding="utf-8") as datei:
        text = datei.read().encode(fall["kodierung"])
    if "laenge" in fall:
        text = text[: fall["laenge"]]
    return text * fall.get("wiederholen", 1)


def daten(fall):
    """(original, cipher text, known start) of a case."""
    klar = original(fall)
    passwort = fall["passwort"].encode("utf-8")
    if fall["zeilen"]:
        zeilen = klar.split(b"\n")
        chiffrat = b"\n".join(referenz.chiffrat_bytes(passwort, z) for z in zeilen)
    else:
        chiffrat = referenz.chiffrat_bytes(passwort, klar)
    return klar, chiffrat, klar[: fall["bekannt"]]


muster = re.compile(r"Passwort gefunden: (\d+) Bytes?, sicher zu (\d+) %(?:, Sprache (\S+))?")


def antwort(pwdkrypt, fall):
    """What pwdkrypt --passwort-finden answers for a case, as 'erwartet'."""
    _, chiffrat, bekannt = daten(fall)
    with tempfile.TemporaryDirectory() as ordner:
        ein = os.path.join(ordner, "daten")
        aus = os.path.join(ordner, "passwort")
        with open(ein, "wb") as datei:
            datei.write(chiffrat)
        aufruf = [pwdkrypt, "--passwort-finden", "-q", "-o", aus]
        if fall["zeilen"]:
            aufruf.append("-z")
        if bekannt:
            start = os.path.join(ordner, "bekannt")
            with open(start, "wb") as datei:
                datei.write(bekannt)
            aufruf.append("--bekannt=" + start)
        lauf = subprocess.run(aufruf + [ein], capture_output=True, check=False)
        if lauf.returncode == 1 and b"kein Passwort gefunden" in lauf.stderr:
            return None
        treffer = muster.search(lauf.stderr.decode("latin-1"))
        if lauf.returncode != 0 or treffer is None:
            raise RuntimeError(f"{fall['name']}: {lauf.returncode} {lauf.stderr!r}")
        with open(aus, "rb") as datei:
            passwort = datei.read().rstrip(b"\r\n").decode("ascii")
    return {
        "passwort": passwort,
        "laenge": int(treffer.group(1)),
        "sicherheit": int(treffer.group(2)),
        "sprache": treffer.group(3) or "",
    }


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("--schreiben", "--pruefen"):
        print("Aufruf: funde.py --schreiben|--pruefen PWDKRYPT", file=sys.stderr)
        return 2
    inhalt = laden()
    falsch = 0
    for fall in inhalt["faelle"]:
        ist = antwort(sys.argv[2], fall)
        if sys.argv[1] == "--schreiben":
            fall["erwartet"] = ist
        elif fall.get("erwartet", "fehlt") != ist:
            print(f"funde.py: {fall['name']}: Tabelle {fall.get('erwartet')!r}, "
                  f"pwdkrypt {ist!r}", file=sys.stderr)
            falsch += 1
    if sys.argv[1] == "--schreiben":
        with open(tabelle, "w", encoding="utf-8") as datei:
            datei.write("{\n  \"erklaerung\": ")
            datei.write(json.dumps(inhalt["erklaerung"], indent=4, ensure_ascii=False)[:-1] + "  ],\n")
            datei.write("  \"faelle\": [\n")
            datei.write(",\n".join("    " + json.dumps(f, ensure_ascii=False)
                                   for f in inhalt["faelle"]))
            datei.write("\n  ]\n}\n")
    return 1 if falsch else 0


if __name__ == "__main__":
    sys.exit(main())
