# SPDX-License-Identifier: MIT
"""The known-answer vectors through every form of pwdchiffre, with the
standard library alone: imported by the tests, and run as a script by the
test that installs the built wheel into other CPythons.

    python3 vektoren.py tests/daten/vektoren.txt
"""

import sys


def lesen(pfad):
    """(name, password, text, cipher) of every line of the vector file."""
    vektoren = []
    with open(pfad, encoding="ascii") as datei:
        for zeile in datei:
            if zeile.startswith("#") or not zeile.strip():
                continue
            name, *felder = zeile.split()
            vektoren.append((name, *(b"" if f == "-" else bytes.fromhex(f) for f in felder)))
    return vektoren


def c_zeichenkette(passwort, text, chiffre):
    """What the C-string form gives for a vector: its text ends at the first
    zero byte and so does the result; None where the password holds a zero
    byte (it would end there too, and the vector says nothing of that)."""
    if 0 in passwort:
        return None
    laenge = text.find(b"\0")
    chiffre = chiffre if laenge < 0 else chiffre[:laenge]
    return chiffre.split(b"\0", 1)[0]


def pruefen(pwdchiffre, vektor):
    """Every form on one vector; raises AssertionError naming the form."""
    name, passwort, text, chiffre = vektor
    schluessel = pwdchiffre.Schluessel(passwort)
    formen = {
        "pwd_bytes": pwdchiffre.pwd_bytes(passwort, text),
        "pwd_bytes out": bytes(pwdchiffre.pwd_bytes(passwort, text, out=bytearray(len(text)))),
        "anwenden": schluessel.anwenden(text),
        "anwenden out": bytes(schluessel.anwenden(memoryview(text), 0, out=bytearray(len(text)))),
        "viele Passwort": pwdchiffre.viele(passwort, [text, text])[1],
        "viele Schluessel": pwdchiffre.viele(schluessel, (text,))[0],
    }
    im_platz = bytearray(text)
    pwdchiffre.pwd_bytes(passwort, im_platz, out=im_platz)
    formen["pwd_bytes im Platz"] = bytes(im_platz)
    # Each piece at its position gives the bytes of the whole.
    mitte = len(text) // 3
    formen["Stuecke"] = schluessel.anwenden(text[:mitte]) + schluessel.anwenden(text[mitte:], mitte)
    for form, ergebnis in formen.items():
        assert ergebnis == chiffre, f"{name}: {form}"
    kurz = c_zeichenkette(passwort, text, chiffre)
    if kurz is not None:
        assert pwdchiffre.pwd(passwort, text) == kurz, f"{name}: pwd"
        assert pwdchiffre.viele(passwort, [text], wie_zeichenkette=True) == [kurz], \
            f"{name}: viele wie_zeichenkette"


def main():
    import pwdchiffre

    alle = lesen(sys.argv[1])
    for vektor in alle:
        pruefen(pwdchiffre, vektor)
    print(f"{len(alle)} Vektoren in jeder Form gleich, Python {sys.version.split()[0]}, "
          f"{pwdchiffre.__file__}")


if __name__ == "__main__":
    main()
