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


def _referenz():
    spec = importlib.util.spec_from_file_location("referenz", BAUM / "tests" / "referenz.py")
    modul = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(modul)
    return modul


referenz = _referenz()
VEKTOREN = vektoren.lesen(BAUM / "tests" / "daten" / "vektoren.txt")


@pytest.fixture
def zufall():
    """A seeded generator; the seed is printed, and PWD_SEED replays it."""
    saat = int(os.environ.get("PWD_SEED", random.randrange(2**32)))
    print(f"PWD_SEED={saat}")
    return random.Random(saat)
