# SPDX-License-Identifier: MIT
"""What the tests of pwdchiffre share: the known-answer vectors of the
project (tests/daten/vektoren.txt) and its independent model of the cipher
(tests/referenz.py). The package under test is the installed one: the
tests run from outside the source folder, so python/pwdchiffre is not on
the path."""

import importlib.util
import os
import random
from pathlib import Path

import pytest

import vektoren

BAUM = Path(__file__).resolve().parents[2]


def modul_laden(name, pfad):
    """A module of the tree outside the package, by its file."""
    spec = importlib.util.spec_from_file_location(name, pfad)
    modul = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(modul)
    return modul


referenz = modul_laden("referenz", BAUM / "tests" / "referenz.py")


def runden_neben(arbeit):
    """How often the main thread, napping in turn, ran while `arbeit` ran in
    a thread of its own. With a switch interval far beyond the test, a
    thread gives up the GIL only where it blocks or where C code releases
    it: the main thread runs again and again only if `arbeit`'s calls let
    the GIL go."""
    import sys
    import threading
    import time

    fertig = threading.Event()

    def lauf():
        arbeit()
        fertig.set()

    vorher = sys.getswitchinterval()
    sys.setswitchinterval(100)
    try:
        faden = threading.Thread(target=lauf)
        runden = 0
        faden.start()
        while not fertig.is_set():
            time.sleep(0.0005)
            runden += 1
        faden.join()
    finally:
        sys.setswitchinterval(vorher)
    return runden
VEKTOREN = vektoren.lesen(BAUM / "tests" / "daten" / "vektoren.txt")


@pytest.fixture
def zufall():
    """A seeded generator; the seed is printed, and PWD_SEED replays it."""
    saat = int(os.environ.get("PWD_SEED", random.randrange(2**32)))
    print(f"PWD_SEED={saat}")
    return random.Random(saat)
