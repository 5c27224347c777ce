# SPDX-License-Identifier: MIT
"""Reference model of the cipher and of the pwdtest driver's output.

Written straight from the algorithm's steps, independently of the C++ code:
the key string is built from the head and tail parts one step at a time, and
every text byte looks up its key byte with a modulo. The end-to-end tests
compare the real program's bytes with what this model says they must be.
"""

# Split point of every password length, by the rule the cipher states:
# L = 1 and L = 2 keep one head byte, L >= 3 takes
# n = 1 + ((157 * L + 71) mod 251) mod (L - 1).
def teilpunkt(laenge):
    if laenge == 0:
        return 0
    if laenge <= 2:
        return 1
    return 1 + ((157 * laenge + 71) % 251) % (laenge - 1)


MASKEN = (0x05, 0x0E, 0x13, 0x18)


def schluessel_text(passwort):
    """The key string of a non-empty password (bytes of 1 to 255)."""
    laenge = len(passwort)
    n = teilpunkt(laenge)
    m = laenge - n
    umgekehrt = passwort[::-1]
    kopf = passwort[:n]
    if laenge > 2:
        kopf = kopf[::-1]
    schwanz = umgekehrt[:m] if m > 0 else b""
    return kopf + schwanz


def chiffrat_bytes(passwort, text):
    """All len(text) changed bytes, zero bytes included."""
    if not passwort:
        return bytes(text)
    schluessel = schluessel_text(passwort)
    return bytes(text[i] ^ MASKEN[schluessel[i % len(schluessel)] & 3]
                 for i in range(len(text)))


def strom_bytes(passwort, stelle, text):
    """Bytes stelle to stelle + len(text) - 1 of a stream: byte k takes the
    mask of key byte (stelle + k) mod L. The masks of the whole piece are
    laid out first and XORed on at once, so that megabytes stay quick."""
    if not passwort:
        return bytes(text)
    schluessel = schluessel_text(passwort)
    beginn = stelle % len(schluessel)
    muster = bytes(MASKEN[b & 3] for b in schluessel)
    masken = (muster * ((beginn + len(text)) // len(schluessel) + 1))[beginn:beginn + len(text)]
    wert = int.from_bytes(text, "little") ^ int.from_bytes(masken, "little")
    return wert.to_bytes(len(text), "little")


def pwd(passwort, text):
    """What the C-string routine leaves as a string: the bytes before the
    first zero byte of the output, given the text up to its first zero."""
    text = text.split(b"\0", 1)[0]
    return chiffrat_bytes(passwort, text).split(b"\0", 1)[0]


BEISPIELTEXT = (
    "Hinter dem alten Haus am Rande der kleinen Stadt liegt ein Garten, in "
    "dem jedes Fr\u00fchjahr die Tulpen bl\u00fchen. Wer die schmale Stra\u00dfe "
    "hinaufgeht, sieht sie schon von weitem leuchten, rot und gelb und "
    "wei\u00df, und bleibt gern einen Augenblick lang still stehen. "
).encode("latin-1")

QUELLE_VORGABE = (
    "Gr\u00fc\u00dfe aus dem s\u00fcdlichen Tal: Die B\u00e4che f\u00fchren nach "
    "dem langen Winter wieder viel Wasser, die W\u00e4lder werden gr\u00fcn, und "
    "auf den H\u00f6fen beginnt die Arbeit. Abends sitzen die Leute vor der "
    "T\u00fcr und sprechen \u00fcber das Wetter, die Ernte und die hohen Preise "
    "im Ort."
).encode("latin-1")

PASSWORT_VORGABE = b"tulpen"
KLARTEXT = b"Hallo Welt!"

assert len(BEISPIELTEXT) == 255 and BEISPIELTEXT.endswith(b" ")
assert b"\xdf" in BEISPIELTEXT
assert len(QUELLE_VORGABE) == 255
assert all(c in QUELLE_VORGABE for c in b"\xe4\xf6\xfc\xdf")


def crlf(daten):
    return daten.replace(b"\n", b"\r\n")


def testdatei(quelle):
    """The bytes of pwdtest.txt for a password source."""
    aus = b""
    for i in range(1, len(quelle) + 1):
        aus += pwd(quelle[:i], BEISPIELTEXT) + b"\n"
    return crlf(aus)


def mitschrift(passwort, datei_geschrieben=True):
    """Standard output of a run that succeeds (the console text does not
    depend on whether pwdtest.txt could be written)."""
    del datei_geschrieben
    chiffrat = pwd(passwort, KLARTEXT)
    klar = pwd(passwort, chiffrat)
    aus = b"\nSchreibe pwdtest.txt... Bitte warten...\n"
    aus += b"Fertig!\n\nKleiner Test:\n"
    aus += b"Passwort = '" + passwort + b"'\n"
    aus += b"Klartext = '" + KLARTEXT + b"'\n"
    aus += b"Verschluesselung...\n"
    aus += b"Chiffrat = '" + chiffrat + b"'\nASCII-Codes: "
    aus += b"".join(b"%d " % c for c in chiffrat)
    aus += b"\nEntschluesselung...\n"
    aus += b"Klartext = '" + klar + b"'\n"
    return crlf(aus)


if __name__ == "__main__":
    import sys

    sys.stdout.buffer.write(mitschrift(PASSWORT_VORGABE))
