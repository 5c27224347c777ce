# SPDX-License-Identifier: MIT
"""Calls the installed shared library from Python through ctypes: every
known-answer vector through pwd_bytes (and through pwd where the text is a
C string), random bytes full of zeros there and back, in pieces at their
positions, and a refused password.

usage: python_ctypes.py LIBRARY VECTORS"""

import ctypes
import os
import random
import sys


def laden(pfad):
    lib = ctypes.CDLL(pfad)
    lib.pwd.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p]
    lib.pwd.restype = ctypes.c_int32
    lib.pwd_bytes.argtypes = [ctypes.c_char_p, ctypes.c_size_t,
                              ctypes.c_uint64, ctypes.c_void_p,
                              ctypes.c_size_t, ctypes.c_void_p]
    lib.pwd_bytes.restype = ctypes.c_int
    return lib


def bytes_form(lib, passwort, text, position=0):
    aus = ctypes.create_string_buffer(len(text))
    if lib.pwd_bytes(passwort, len(passwort), position, text, len(text),
                     aus) != 0:
        raise AssertionError("pwd_bytes abgewiesen")
    return aus.raw


def c_form(lib, passwort, text):
    aus = ctypes.create_string_buffer(len(text) + 1)
    n = lib.pwd(passwort, text, aus)
    return aus.raw[:n]


def vektoren(pfad):
    with open(pfad, encoding="ascii") as datei:
        for zeile in datei:
            if zeile.startswith("#") or not zeile.strip():
                continue
            name, *felder = zeile.split()
            yield name, *(b"" if f == "-" else bytes.fromhex(f)
                          for f in felder)


def main():
    lib = laden(sys.argv[1])
    fehler = []
    for name, passwort, text, chiffre in vektoren(sys.argv[2]):
        if bytes_form(lib, passwort, text) != chiffre:
            fehler.append(name + " (pwd_bytes)")
        if b"\0" not in passwort + text and c_form(
                lib, passwort, text) != chiffre.split(b"\0", 1)[0]:
            fehler.append(name + " (pwd)")

    saat = int(os.environ.get("PWD_SEED", random.randrange(2**32)))
    zufall = random.Random(saat)
    for _ in range(50):
        passwort = bytes(zufall.choice((0, zufall.randrange(256)))
                         for _ in range(zufall.randrange(1, 256)))
        text = bytes(zufall.choice((0, zufall.randrange(256)))
                     for _ in range(zufall.randrange(1, 2000)))
        chiffre = bytes_form(lib, passwort, text)
        schnitt = zufall.randrange(len(text) + 1)
        stuecke = bytes_form(lib, passwort, text[:schnitt]) + bytes_form(
            lib, passwort, text[schnitt:], schnitt)
        if bytes_form(lib, passwort, chiffre) != text or stuecke != chiffre:
            fehler.append("Zufall (PWD_SEED=%d)" % saat)
            break

    aus = ctypes.create_string_buffer(b"\xaa" * 4, 4)
    if lib.pwd_bytes(b"x" * 256, 256, 0, b"abcd", 4, aus) >= 0 or \
            aus.raw != b"\xaa" * 4:
        fehler.append("Abweisung")

    for f in fehler:
        print("python_ctypes: falsch: " + f)
    if fehler:
        return 1
    print("python_ctypes: ok (PWD_SEED=%d)" % saat)
    return 0


if __name__ == "__main__":
    sys.exit(main())
