# SPDX-License-Identifier: MIT
"""pwdchiffre.finden on every case of tests/daten/funde.json, the table that
the C library (test funde.c), the JavaScript package and the page answer
alike: each case's bytes made by werkzeuge/funde.py with the reference
model, the answer compared with the table's 'erwartet'."""


import pytest

import pwdchiffre
from conftest import BAUM, modul_laden, runden_neben


funde = modul_laden("funde", BAUM / "werkzeuge" / "funde.py")
FAELLE = funde.laden()["faelle"]


def _antwort(fund):
    """A Fund in the table's form."""
    if fund is None:
        return None
    return {"passwort": fund.passwort.decode("ascii"), "laenge": fund.laenge,
            "sicherheit": fund.sicherheit, "sprache": fund.sprache}


@pytest.mark.parametrize("fall", FAELLE, ids=[f["name"] for f in FAELLE])
def test_wie_die_tabelle(fall):
    klar, chiffrat, bekannt = funde.daten(fall)
    fund = pwdchiffre.finden(chiffrat, bekannt or None, fall["zeilen"])
    assert _antwort(fund) == fall["erwartet"]
    if fund is None:
        return
    assert isinstance(fund.passwort, bytes) and len(fund.passwort) == fund.laenge
    assert type(fund.laenge) is int and type(fund.sicherheit) is int
    assert type(fund.sprache) is str
    if fund.sicherheit == 100:
        # Proven: the password opens the data, as the docs promise.
        if fall["zeilen"]:
            offen = b"\n".join(pwdchiffre.viele(fund.passwort, chiffrat.split(b"\n")))
        else:
            offen = pwdchiffre.pwd_bytes(fund.passwort, chiffrat)
        assert offen == klar


# ---- what the search promises beyond the table ----

def _prosa(groesse):
    """The text of the first case with a password found, repeated to
    `groesse` bytes and changed under its password."""
    fall = next(f for f in FAELLE if f["erwartet"] and not f["zeilen"] and not f["bekannt"])
    klar, _, _ = funde.daten(fall)
    lang = (klar * (groesse // len(klar) + 1))[:groesse]
    return funde.referenz.chiffrat_bytes(fall["passwort"].encode(), lang)


def test_jede_art_von_puffer_gleich(tmp_path):
    import array
    import mmap

    import numpy

    daten = _prosa(3000)
    erwartet = _antwort(pwdchiffre.finden(daten))
    assert erwartet is not None
    karte = mmap.mmap(-1, len(daten))
    karte.write(daten)
    arten = [bytearray(daten), memoryview(daten), array.array("B", daten), karte,
             numpy.frombuffer(daten, dtype=numpy.uint8).reshape(-1, 1000)]
    for art in arten:
        assert _antwort(pwdchiffre.finden(art)) == erwartet, type(art)
    assert _antwort(pwdchiffre.finden(daten, bekannt=bytearray(), zeilen=False)) == erwartet


def test_liest_in_place_ohne_kopie():
    # Python's allocators are traced: a copy of 64 MiB would show at once;
    # the library's one block of fixed size is its own, outside them.
    import tracemalloc

    daten = bytearray(64 * 1024 * 1024)
    daten[:256 * 1024] = _prosa(256 * 1024)
    tracemalloc.start()
    try:
        fund = pwdchiffre.finden(memoryview(daten))
        _, spitze = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert fund is not None
    assert spitze < 64 * 1024, spitze


def test_die_gil_ist_frei_waehrend_der_suche():
    # As for the cipher: the main thread runs again and again while another
    # thread searches only if each search lets the GIL go.
    daten = _prosa(256 * 1024)

    def arbeit():
        for _ in range(5):
            assert pwdchiffre.finden(daten) is not None

    runden = runden_neben(arbeit)
    assert runden >= 5, f"{runden} Runden des Hauptfadens"


def test_fund_zeigt_das_passwort_nicht_und_bleibt_wie_er_ist():
    fund = pwdchiffre.finden(_prosa(3000))
    text = repr(fund)
    assert text == (f"<pwdchiffre.Fund: Passwort aus {fund.laenge} Bytes, "
                    f"sicher zu {fund.sicherheit} %, Sprache {fund.sprache!r}>")
    assert fund.passwort.decode() not in text
    with pytest.raises(AttributeError):
        fund.passwort = b"a"
    with pytest.raises(TypeError, match="nur finden"):
        pwdchiffre.Fund()
