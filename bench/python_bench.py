# SPDX-License-Identifier: MIT
"""The speed of pwdchiffre, each figure as a ratio beside its target:

- pwd_bytes on 64 MiB from Python against the same call of the library
  from C (its shared build, called through ctypes, whose cost of about a
  microsecond is far below that of the call), into the same buffers;
- calls on 16 bytes per second against zlib.crc32 on the same 16 bytes;
- viele on 1,000,000 values of 8 to 64 bytes against a Python loop that
  calls pwd_bytes per value, and beside it the floor that no list of new
  bytes objects passes: a loop that only makes new bytes of each value,
  w[1:];
- 4 threads on 4 x 64 MiB against one thread on the same work;
- finden on 1 MiB of prose against pwd_finden of the library on the same
  buffer, and the peak memory of a fresh process that searches 1 MiB or
  64 MiB, through pwdchiffre and through the library alone.

Medians of rounds taken in turn; checks nothing.

    python3 bench/python_bench.py --bibliothek build/python/libpwd.so.1 [--kurz]

Run it with the python that has pwdchiffre installed (the venv of the
python preset: build/python/python/venv/bin/python).
"""

import argparse
import ctypes
import mmap
import os
import random
import statistics
import subprocess
import sys
import threading
import time
import timeit
import zlib

import pwdchiffre

MIB = 1024 * 1024
PASSWORT = bytes(range(1, 256))


def median_zeit(aufruf, runden):
    zeiten = []
    for _ in range(runden):
        beginn = time.perf_counter()
        aufruf()
        zeiten.append(time.perf_counter() - beginn)
    return statistics.median(zeiten)


def seitenpuffer(groesse, fuellung):
    """A page-aligned buffer, every page touched before any timing."""
    puffer = mmap.mmap(-1, groesse)
    puffer.write(bytes([fuellung]) * groesse)
    return puffer


def zeile(text, wert, ziel, einheit=""):
    print(f"- {text}: {wert:.2f}{einheit} (Ziel: {ziel:.2f})")


def bibliothek_laden(pfad):
    lib = ctypes.CDLL(pfad)
    lib.pwd_bytes.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint64,
                              ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p]
    lib.pwd_bytes.restype = ctypes.c_int
    return lib


def adresse(puffer):
    return ctypes.addressof(ctypes.c_char.from_buffer(puffer))


def gross_gegen_c(lib, runden):
    n = 64 * MIB
    ein, aus = seitenpuffer(n, 0x41), seitenpuffer(n, 0)
    adresse_ein, adresse_aus = adresse(ein), adresse(aus)
    c, py = [], []
    for _ in range(runden):
        beginn = time.perf_counter()
        assert lib.pwd_bytes(PASSWORT, len(PASSWORT), 0, adresse_ein, n, adresse_aus) == 0
        c.append(time.perf_counter() - beginn)
        beginn = time.perf_counter()
        pwdchiffre.pwd_bytes(PASSWORT, ein, out=aus)
        py.append(time.perf_counter() - beginn)
    tc, tp = statistics.median(c), statistics.median(py)
    print(f"- pwd_bytes, 64 MiB, 255-Byte-Passwort: C {tc * 1e3:.2f} ms ({n / tc / 1e9:.2f} GB/s), "
          f"Python {tp * 1e3:.2f} ms ({n / tp / 1e9:.2f} GB/s)")
    zeile("Python gegen C", tc / tp, 0.9, "x")


def kleine_aufrufe(anzahl):
    d = b"0123456789abcdef"
    schluessel = pwdchiffre.Schluessel(b"tulpen")
    formen = {
        "zlib.crc32(d)": (zlib.crc32, (d,)),
        "pwd_bytes(b'tulpen', d)": (pwdchiffre.pwd_bytes, (b"tulpen", d)),
        "Schluessel.anwenden(d)": (schluessel.anwenden, (d,)),
    }
    rate = {}
    for _ in range(5):
        for name, (f, args) in formen.items():
            t = timeit.timeit("f(*args)", globals={"f": f, "args": args}, number=anzahl)
            rate.setdefault(name, []).append(anzahl / t)
    rate = {name: statistics.median(r) for name, r in rate.items()}
    for name, r in rate.items():
        print(f"- {name} auf 16 Bytes: {r / 1e6:.2f} Mio. Aufrufe/s")
    for name in list(rate)[1:]:
        zeile(f"{name} gegen zlib.crc32", rate[name] / rate["zlib.crc32(d)"], 0.5, "x")


def spalte(anzahl, runden):
    zufall = random.Random(27)
    werte = [zufall.randbytes(zufall.randint(8, 64)) for _ in range(anzahl)]
    pwd_bytes = pwdchiffre.pwd_bytes

    def schleife():
        return [pwd_bytes(b"tulpen", w) for w in werte]

    def kopie():
        return [w[1:] for w in werte]

    zeiten = {"viele": [], "Schleife": [], "Kopie": []}
    laeufe = {"viele": lambda: pwdchiffre.viele(b"tulpen", werte), "Schleife": schleife, "Kopie": kopie}
    for _ in range(runden):
        for name, lauf in laeufe.items():
            beginn = time.perf_counter()
            ergebnis = lauf()
            zeiten[name].append(time.perf_counter() - beginn)
            del ergebnis
    t = {name: statistics.median(z) for name, z in zeiten.items()}
    print(f"- {anzahl} Werte von 8 bis 64 Bytes: viele {t['viele'] * 1e3:.1f} ms, "
          f"Schleife mit pwd_bytes {t['Schleife'] * 1e3:.1f} ms, "
          f"nur neue Bytes (w[1:]) {t['Kopie'] * 1e3:.1f} ms")
    zeile("viele gegen die Schleife", t["Schleife"] / t["viele"], 30, "x")
    print(f"- viele gegen das Kopieren allein: {t['Kopie'] / t['viele']:.2f}x (ohne Ziel)")


def faeden(lib, runden):
    """pwdchiffre's threads, and beside them the library's own through
    ctypes (which gives up the GIL for a foreign call): what the machine's
    memory allows four threads at all."""
    n = 64 * MIB
    paare = [(seitenpuffer(n, 0x41 + i), seitenpuffer(n, 0)) for i in range(4)]
    schluessel = pwdchiffre.Schluessel(PASSWORT)
    arbeiten = {
        "pwdchiffre": [lambda ein=ein, aus=aus: schluessel.anwenden(ein, out=aus)
                       for ein, aus in paare],
        "C": [lambda ein=adresse(ein), aus=adresse(aus):
              lib.pwd_bytes(PASSWORT, len(PASSWORT), 0, ein, n, aus) for ein, aus in paare],
    }

    def einer(teile):
        for teil in teile:
            teil()

    def vier(teile):
        f = [threading.Thread(target=teil) for teil in teile]
        for x in f:
            x.start()
        for x in f:
            x.join()

    zeiten = {(wer, art): [] for wer in arbeiten for art in (einer, vier)}
    for _ in range(runden):
        for (wer, art), z in zeiten.items():
            z.append(median_zeit(lambda: art(arbeiten[wer]), 1))
    t = {k: statistics.median(z) for k, z in zeiten.items()}
    for wer in arbeiten:
        print(f"- 4 x 64 MiB mit {wer}: ein Faden {t[wer, einer] * 1e3:.1f} ms, "
              f"vier Faeden {t[wer, vier] * 1e3:.1f} ms")
    zeile("vier Faeden gegen einen", t["pwdchiffre", einer] / t["pwdchiffre", vier], 2.5, "x")
    print(f"- dasselbe mit der Bibliothek allein: {t['C', einer] / t['C', vier]:.2f}x (ohne Ziel)")


PROSA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "daten",
                     "prosa_de.txt")


def prosa_chiffrat(groesse):
    """German prose repeated to `groesse` bytes, changed under a password of
    13 bytes, in a page-aligned buffer."""
    with open(PROSA, "rb") as datei:
        text = datei.read()
    puffer = mmap.mmap(-1, groesse)
    for stelle in range(0, groesse, len(text)):
        puffer.write(text[:groesse - stelle])
    pwdchiffre.pwd_bytes(b"Geheimnis 123", puffer, out=puffer)
    return puffer


def finden_c(lib, adresse_daten, n, fund):
    return lib.pwd_finden(adresse_daten, n, None, 0, 0, fund)


def finden_laden(lib):
    lib.pwd_finden.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p,
                               ctypes.c_size_t, ctypes.c_int, ctypes.c_void_p]
    lib.pwd_finden.restype = ctypes.c_int
    # Room for a pwd_fund, which begins with its int gefunden.
    return ctypes.create_string_buffer(4096)


def finden_gegen_c(lib, runden):
    n = MIB
    daten = prosa_chiffrat(n)
    fund = finden_laden(lib)
    adresse_daten = adresse(daten)
    c, py = [], []
    for _ in range(runden):
        beginn = time.perf_counter()
        assert finden_c(lib, adresse_daten, n, fund) == 0
        c.append(time.perf_counter() - beginn)
        beginn = time.perf_counter()
        gefunden = pwdchiffre.finden(daten)
        py.append(time.perf_counter() - beginn)
    assert gefunden is not None and ctypes.c_int.from_buffer(fund).value == 1
    tc, tp = statistics.median(c), statistics.median(py)
    print(f"- finden auf 1 MiB Prosa ({gefunden.laenge} Bytes gefunden): C {tc * 1e3:.2f} ms, "
          f"Python {tp * 1e3:.2f} ms")
    zeile("finden, Python gegen C (Zeit C / Zeit Python)", tc / tp, 1 / 1.2, "x")


def spitze_des_suchens(bibliothek):
    """The peak memory (KiB, GNU time) of a fresh process that makes the
    data and searches it once, through pwdchiffre or through the library,
    less the data itself: what the search adds."""
    zeit = "/usr/bin/time"
    if not os.path.exists(zeit):
        print("- Speicher: kein GNU time unter /usr/bin/time")
        return
    for groesse in (1, 64):
        for wer, aufruf in (("pwdchiffre", "pwdchiffre.finden(d)"),
                            ("C", "b.finden_c(lib, b.adresse(d), len(d), b.finden_laden(lib))")):
            programm = (f"import sys; sys.path.insert(0, {os.path.dirname(os.path.abspath(__file__))!r})\n"
                        "import python_bench as b, pwdchiffre\n"
                        f"lib = b.bibliothek_laden({bibliothek!r})\n"
                        f"d = b.prosa_chiffrat({groesse} * b.MIB)\n"
                        f"{aufruf}\n")
            lauf = subprocess.run([zeit, "-f", "%M", sys.executable, "-c", programm],
                                  capture_output=True, text=True, check=True)
            spitze = int(lauf.stderr.split()[-1])
            print(f"- Spitze eines frischen Prozesses, {groesse} MiB, {wer}: {spitze} KiB, "
                  f"ohne die Daten {spitze - groesse * 1024} KiB")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bibliothek", required=True, help="die geteilte Bibliothek, libpwd.so.1")
    p.add_argument("--kurz", action="store_true", help="wenige Runden, zum Ansehen in CI")
    o = p.parse_args()
    runden = 3 if o.kurz else 15
    print(f"pwdchiffre aus {pwdchiffre.__file__}, {os.cpu_count()} CPUs")
    lib = bibliothek_laden(o.bibliothek)
    gross_gegen_c(lib, runden)
    kleine_aufrufe(100_000 if o.kurz else 1_000_000)
    spalte(100_000 if o.kurz else 1_000_000, runden if o.kurz else 5)
    faeden(lib, runden)
    finden_gegen_c(lib, runden)
    spitze_des_suchens(o.bibliothek)


if __name__ == "__main__":
    main()
