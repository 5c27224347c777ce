# SPDX-License-Identifier: MIT
"""pwdchiffre against the vectors and the reference model: every form, the
properties, every refusal, each kind of buffer, threads and pickle."""

import array
import inspect
import mmap
import pickle
import threading
from pathlib import Path

import numpy
import pytest
from hypothesis import given, settings, strategies as st

import pwdchiffre
import vektoren
from conftest import VEKTOREN, referenz, runden_neben

passwoerter = st.binary(max_size=255)
daten = st.binary(max_size=600)
# Positions near the end of the stream as well as small ones.
positionen = st.one_of(st.integers(0, 1000), st.integers(2**64 - 1000, 2**64 - 1))


@pytest.mark.parametrize("vektor", VEKTOREN, ids=[v[0] for v in VEKTOREN])
def test_vektoren_in_jeder_form(vektor):
    vektoren.pruefen(pwdchiffre, vektor)


@settings(max_examples=300, deadline=None)
@given(passwoerter, daten, positionen)
def test_strom_wie_die_referenz(passwort, text, position):
    position = min(position, 2**64 - len(text))
    erwartet = referenz.strom_bytes(passwort, position, text)
    assert pwdchiffre.pwd_bytes(passwort, text, position) == erwartet
    assert pwdchiffre.Schluessel(passwort).anwenden(text, position) == erwartet


@settings(max_examples=200, deadline=None)
@given(passwoerter, daten, st.lists(st.integers(0, 600), max_size=6))
def test_stuecke_an_ihren_stellen_gleich_dem_ganzen(passwort, text, schnitte):
    schluessel = pwdchiffre.Schluessel(passwort)
    grenzen = [0, *sorted(min(s, len(text)) for s in schnitte), len(text)]
    stuecke = b"".join(schluessel.anwenden(text[a:b], a) for a, b in zip(grenzen, grenzen[1:]))
    assert stuecke == referenz.chiffrat_bytes(passwort, text)


@settings(max_examples=200, deadline=None)
@given(passwoerter, daten, positionen)
def test_im_platz_gleich_ausser_platz_und_zurueck(passwort, text, position):
    position = min(position, 2**64 - len(text))
    puffer = bytearray(text)
    assert pwdchiffre.pwd_bytes(passwort, puffer, position, out=puffer) is puffer
    assert bytes(puffer) == pwdchiffre.pwd_bytes(passwort, text, position)
    schluessel = pwdchiffre.Schluessel(passwort)
    assert schluessel.anwenden(puffer, position, out=puffer) is puffer
    assert bytes(puffer) == text


@settings(max_examples=300, deadline=None)
@given(passwoerter, st.binary(max_size=80))
def test_zeichenkette_endet_an_der_ersten_null(passwort, text):
    # Both end at their first zero byte, and so does the result.
    erwartet = referenz.pwd(passwort.split(b"\0", 1)[0], text)
    assert pwdchiffre.pwd(passwort, text) == erwartet
    assert pwdchiffre.viele(passwort, [text], wie_zeichenkette=True) == [erwartet]


@settings(max_examples=100, deadline=None)
@given(passwoerter, st.lists(st.binary(max_size=70), max_size=30))
def test_viele_wie_einzeln(passwort, werte):
    erwartet = [referenz.chiffrat_bytes(passwort, w) for w in werte]
    assert pwdchiffre.viele(passwort, werte) == erwartet
    assert pwdchiffre.viele(pwdchiffre.Schluessel(passwort), iter(werte)) == erwartet
    assert pwdchiffre.viele(passwort, tuple(bytearray(w) for w in werte)) == erwartet


def test_position_jede_ganze_zahl():
    erwartet = referenz.strom_bytes(b"tulpen", 2**63 + 5, TEXT)
    assert pwdchiffre.pwd_bytes(b"tulpen", TEXT, numpy.uint64(2**63 + 5)) == erwartet
    assert pwdchiffre.Schluessel(b"tulpen").anwenden(TEXT, position=2**63 + 5) == erwartet
    with pytest.raises(ValueError, match="position"):
        pwdchiffre.pwd_bytes(b"k", b"a", numpy.int64(-1))


def test_viele_nimmt_was_iterierbar_ist():
    werte = (b"a%d" % i for i in range(5))
    assert pwdchiffre.viele(b"k", werte) == [referenz.chiffrat_bytes(b"k", b"a%d" % i) for i in range(5)]
    assert pwdchiffre.viele(b"k", []) == []


# ---- refusals: each with its exception, its message, and nothing written ----

def _lang():
    return bytearray(b"\xaa" * 8)


ABLEHNUNGEN = [
    ("str als daten", lambda: pwdchiffre.pwd_bytes(b"k", "text"), TypeError, "str hat keine Bytes"),
    ("str als passwort", lambda: pwdchiffre.Schluessel("k"), TypeError, "str"),
    ("str in pwd", lambda: pwdchiffre.pwd(b"k", "text"), TypeError, "str"),
    ("int als daten", lambda: pwdchiffre.pwd_bytes(b"k", 5), TypeError, "Pufferprotokoll"),
    ("float als position", lambda: pwdchiffre.pwd_bytes(b"k", b"ab", 1.0), TypeError, "int"),
    ("int als out", lambda: pwdchiffre.pwd_bytes(b"k", b"ab", out=3), TypeError, "out"),
    ("werte kein iterable", lambda: pwdchiffre.viele(b"k", 5), TypeError, "werte"),
    ("ein wert ein str", lambda: pwdchiffre.viele(b"k", [b"a", "b"]), TypeError, "werte[1]"),
    ("unbekanntes Argument", lambda: pwdchiffre.pwd_bytes(b"k", b"a", pos=1), TypeError, "pos"),
    ("zu viele Argumente", lambda: pwdchiffre.pwd_bytes(b"k", b"a", 0, None), TypeError, "hoechstens"),
    ("es fehlt daten", lambda: pwdchiffre.pwd_bytes(b"k"), TypeError, "daten"),
    ("passwort 256 Bytes", lambda: pwdchiffre.pwd_bytes(b"x" * 256, b"ab"), ValueError, "255"),
    ("Schluessel 256 Bytes", lambda: pwdchiffre.Schluessel(b"x" * 256), ValueError, "255"),
    ("viele 256 Bytes", lambda: pwdchiffre.viele(b"x" * 256, [b"a"]), ValueError, "255"),
    ("pwd 256 Bytes", lambda: pwdchiffre.pwd(b"x" * 256, b"a"), ValueError, "255"),
    ("position negativ", lambda: pwdchiffre.pwd_bytes(b"k", b"ab", -1), ValueError, "position"),
    ("position 2**64", lambda: pwdchiffre.pwd_bytes(b"k", b"", 2**64), ValueError, "position"),
    ("ueber das Ende", lambda: pwdchiffre.pwd_bytes(b"k", b"ab", 2**64 - 1), ValueError, "2**64 - 1"),
    ("out zu kurz", lambda: pwdchiffre.pwd_bytes(b"k", b"abc", out=bytearray(2)), ValueError, "gleich lang"),
    ("out zu lang", lambda: pwdchiffre.Schluessel(b"k").anwenden(b"abc", out=bytearray(4)),
     ValueError, "gleich lang"),
    ("out nur lesbar", lambda: pwdchiffre.pwd_bytes(b"k", b"ab", out=b"ab"), ValueError, "nur lesbar"),
    ("nicht zusammenhaengend", lambda: pwdchiffre.pwd_bytes(b"k", memoryview(b"abcd")[::2]),
     ValueError, "zusammenhaengend"),
    ("viele ohne Schluessel", lambda: pwdchiffre.viele(None, [b"a"]), TypeError,
     "^schluessel_oder_passwort: ein Schluessel oder ein Objekt mit Pufferprotokoll erwartet, "
     "nicht NoneType$"),
    ("viele str", lambda: pwdchiffre.viele("k", [b"a"]), TypeError, "^schluessel_oder_passwort: ein str"),
    ("viele 256 Bytes benannt", lambda: pwdchiffre.viele(b"x" * 256, [b"a"]), ValueError,
     "^schluessel_oder_passwort: 256 Bytes"),
    ("Schluessel ohne passwort", lambda: pwdchiffre.Schluessel(), TypeError,
     "^Schluessel\\(\\): es fehlt das Argument passwort$"),
    ("Schluessel mit zweien", lambda: pwdchiffre.Schluessel(b"a", b"b"), TypeError,
     "^Schluessel\\(\\) nimmt hoechstens 1 Argument nach Stelle, nicht 2$"),
    ("Schluessel unbekanntes", lambda: pwdchiffre.Schluessel(b"a", wort=b"b"), TypeError,
     "^Schluessel\\(\\): unbekanntes Argument 'wort'$"),
    ("Schluessel zweimal", lambda: pwdchiffre.Schluessel(b"a", passwort=b"b"), TypeError,
     "^Schluessel\\(\\): Argument passwort zweimal gegeben$"),
    ("finden str", lambda: pwdchiffre.finden("text"), TypeError, "^daten: ein str hat keine Bytes"),
    ("finden bekannt str", lambda: pwdchiffre.finden(b"a", "t"), TypeError, "^bekannt: ein str"),
    ("finden int", lambda: pwdchiffre.finden(5), TypeError, "^daten: ein Objekt mit Pufferprotokoll"),
    ("finden nicht zusammenhaengend", lambda: pwdchiffre.finden(memoryview(b"abcd")[::2]),
     ValueError, "^daten: der Puffer liegt nicht zusammenhaengend"),
    ("finden bekannt nicht zusammenhaengend",
     lambda: pwdchiffre.finden(b"ab", numpy.arange(8, dtype=numpy.uint8)[::2]),
     ValueError, "^bekannt: der Puffer liegt nicht zusammenhaengend"),
    ("finden ohne daten", lambda: pwdchiffre.finden(bekannt=b"a"), TypeError,
     "^finden\\(\\): es fehlt das Argument daten$"),
]


@pytest.mark.parametrize("aufruf, art, text", [a[1:] for a in ABLEHNUNGEN], ids=[a[0] for a in ABLEHNUNGEN])
def test_ablehnung(aufruf, art, text):
    if not text.startswith("^"):
        text = text.replace("[", r"\[").replace("*", r"\*")
    with pytest.raises(art, match=text):
        aufruf()


@pytest.mark.parametrize("aufruf", [
    lambda o: pwdchiffre.pwd_bytes(b"x" * 256, bytes(8), out=o),
    lambda o: pwdchiffre.pwd_bytes(b"k", bytes(8), -1, out=o),
    lambda o: pwdchiffre.pwd_bytes(b"k", bytes(8), 2**64 - 7, out=o),
    lambda o: pwdchiffre.pwd_bytes(b"k", bytes(8), out=memoryview(o)[:7]),
    lambda o: pwdchiffre.Schluessel(b"k").anwenden(bytes(8), 2**64 - 4, out=o),
    lambda o: pwdchiffre.Schluessel(b"k").anwenden(memoryview(o)[::2], out=memoryview(o)[:4]),
    # Overlapping without being the same: only the library sees that.
    lambda o: pwdchiffre.pwd_bytes(b"k", memoryview(o)[1:], out=memoryview(o)[:7]),
    lambda o: pwdchiffre.Schluessel(b"k").anwenden(memoryview(o)[:7], out=memoryview(o)[1:]),
], ids=["passwort", "negativ", "ueber das Ende", "laenge", "Schluessel ueber das Ende",
        "nicht zusammenhaengend", "ueberlappt", "Schluessel ueberlappt"])
def test_abgelehnt_schreibt_nichts(aufruf):
    out = _lang()
    with pytest.raises(ValueError):
        aufruf(out)
    assert out == _lang()


# ---- every kind of buffer, read and written in place ----

def _arten(text):
    """Each kind of object with the buffer protocol, holding `text`."""
    anonym = mmap.mmap(-1, len(text))
    anonym.write(text)
    return {
        "bytes": bytes(text),
        "bytearray": bytearray(text),
        "memoryview": memoryview(bytearray(text)),
        "array B": array.array("B", text),
        "mmap": anonym,
        "numpy uint8": numpy.frombuffer(text, dtype=numpy.uint8).copy(),
        "numpy 2-D": numpy.frombuffer(text, dtype=numpy.uint8).reshape(4, -1).copy(),
    }


TEXT = bytes(range(256)) * 4


@pytest.mark.parametrize("art", list(_arten(TEXT)))
def test_jede_art_von_puffer(art):
    erwartet = referenz.strom_bytes(b"tulpen", 3, TEXT)
    objekt = _arten(TEXT)[art]
    assert pwdchiffre.pwd_bytes(b"tulpen", objekt, 3) == erwartet
    assert pwdchiffre.viele(memoryview(b"tulpen"), [objekt])[0] == referenz.chiffrat_bytes(b"tulpen", TEXT)
    if art != "bytes":
        # Written in place, into the object itself: no copy between.
        assert pwdchiffre.Schluessel(b"tulpen").anwenden(objekt, 3, out=objekt) is objekt
        assert bytes(memoryview(objekt).cast("B")) == erwartet


def test_array_mit_breiten_elementen_und_ein_fenster_in_einen_groesseren_puffer():
    # An array of 4-byte items is read as its bytes, as hashlib does.
    breit = array.array("I", range(64))
    assert pwdchiffre.pwd_bytes(b"k", breit) == referenz.chiffrat_bytes(b"k", breit.tobytes())
    # The result lands in the window, the bytes around it stay.
    gross = bytearray(b"-" * 20)
    pwdchiffre.pwd_bytes(b"k", b"abcdefgh", out=memoryview(gross)[6:14])
    assert gross == b"-" * 6 + referenz.chiffrat_bytes(b"k", b"abcdefgh") + b"-" * 6


def test_mmap_einer_datei(tmp_path):
    pfad = tmp_path / "daten"
    pfad.write_bytes(TEXT)
    with open(pfad, "r+b") as datei, mmap.mmap(datei.fileno(), 0) as karte:
        pwdchiffre.Schluessel(b"tulpen").anwenden(karte, out=karte)
    assert pfad.read_bytes() == referenz.chiffrat_bytes(b"tulpen", TEXT)
    with open(pfad, "rb") as datei, mmap.mmap(datei.fileno(), 0, access=mmap.ACCESS_READ) as karte:
        assert pwdchiffre.pwd_bytes(b"tulpen", karte) == TEXT
        with pytest.raises(ValueError, match="nur lesbar"):
            pwdchiffre.pwd_bytes(b"tulpen", TEXT, out=karte)


@pytest.mark.parametrize("objekt", [
    numpy.arange(64, dtype=numpy.uint8)[::2],
    numpy.arange(64, dtype=numpy.uint8).reshape(8, 8).T,
], ids=["Schritt", "Fortran-Reihenfolge"])
def test_numpy_nicht_zusammenhaengend(objekt):
    with pytest.raises(ValueError, match="zusammenhaengend"):
        pwdchiffre.pwd_bytes(b"k", objekt)
    with pytest.raises(ValueError, match="zusammenhaengend"):
        pwdchiffre.pwd_bytes(b"k", bytes(objekt.size), out=objekt)


def test_numpy_nur_lesbar():
    nur = numpy.zeros(8, dtype=numpy.uint8)
    nur.flags.writeable = False
    with pytest.raises(ValueError, match="nur lesbar"):
        pwdchiffre.pwd_bytes(b"k", bytes(8), out=nur)
    assert pwdchiffre.pwd_bytes(b"k", nur) == referenz.chiffrat_bytes(b"k", bytes(8))


# ---- threads ----

GROSS = 8 * 1024 * 1024


def test_threads_teilen_einen_schluessel(zufall):
    passwort = zufall.randbytes(zufall.randint(1, 255))
    schluessel = pwdchiffre.Schluessel(passwort)
    texte = [zufall.randbytes(GROSS // 8 + zufall.randint(0, 999)) for _ in range(8)]
    ergebnisse = [None] * len(texte)

    def arbeit(i):
        for _ in range(3):
            ergebnisse[i] = schluessel.anwenden(texte[i], i * 1000)

    faeden = [threading.Thread(target=arbeit, args=(i,)) for i in range(len(texte))]
    for f in faeden:
        f.start()
    for f in faeden:
        f.join()
    for i, text in enumerate(texte):
        assert ergebnisse[i] == referenz.strom_bytes(passwort, i * 1000, text)


def test_die_gil_ist_frei_waehrend_grosser_daten():
    # The main thread runs again and again while the other thread changes
    # 16 MiB twenty times only if each of those calls lets the GIL go.
    text = bytes(16 * 1024 * 1024)
    ziel = bytearray(len(text))

    def arbeit():
        for _ in range(20):
            pwdchiffre.Schluessel(b"tulpen").anwenden(text, out=ziel)

    runden = runden_neben(arbeit)
    assert runden >= 5, f"{runden} Runden des Hauptfadens"


# ---- the key: pickle, repr, immutable ----

def test_pickle_traegt_das_passwort_nicht():
    passwort = b"Geheimes Gartentor 42"
    schluessel = pwdchiffre.Schluessel(passwort)
    for protokoll in range(pickle.HIGHEST_PROTOCOL + 1):
        wieder = pickle.loads(pickle.dumps(schluessel, protokoll))
        assert wieder == schluessel and hash(wieder) == hash(schluessel)
        assert wieder.anwenden(TEXT, 77) == referenz.strom_bytes(passwort, 77, TEXT)
        assert passwort not in pickle.dumps(schluessel, protokoll)
    assert pwdchiffre.Schluessel(b"Geheimes") != schluessel


def test_repr_zeigt_kein_byte_des_passworts():
    text = repr(pwdchiffre.Schluessel(b"tulpen"))
    assert text == "<pwdchiffre.Schluessel: Passwort aus 6 Bytes>"


def test_schluessel_ist_unveraenderlich():
    schluessel = pwdchiffre.Schluessel(b"k")
    with pytest.raises(AttributeError):
        schluessel.key = b"x"
    with pytest.raises(TypeError):
        class Abgeleitet(pwdchiffre.Schluessel):  # noqa: F841
            pass
    with pytest.raises(TypeError):
        pwdchiffre.Schluessel.anwenden = None


def test_stubs_und_doku_passen_zum_modul():
    ordner = Path(pwdchiffre.__file__).parent
    assert (ordner / "py.typed").is_file()
    stubs = (ordner / "_bindung.pyi").read_text()
    for name in pwdchiffre.__all__:
        objekt = getattr(pwdchiffre, name)
        assert objekt.__doc__ and len(objekt.__doc__) > 80, name
        assert (f"def {name}(" in stubs) or (f"class {name}:" in stubs), name
    assert str(inspect.signature(pwdchiffre.Schluessel)) == "(passwort)"
    assert str(inspect.signature(pwdchiffre.viele)) == \
        "(schluessel_oder_passwort, werte, *, wie_zeichenkette=False)"
    assert str(inspect.signature(pwdchiffre.finden)) == "(daten, bekannt=None, zeilen=False)"
