# SPDX-License-Identifier: MIT
"""Dask spreads the work over 4 worker processes, and the key reaches them
by pickle: (a) a folder of files, each changed in pieces at their positions
with one Schluessel; (b) a column of strings changed with viele. Both must
equal what pwdkrypt makes of the same data; PWDKRYPT names the program."""

import os
import subprocess

import pytest

import pwdchiffre

dask = pytest.importorskip("dask")
distributed = pytest.importorskip("distributed")
import dask.dataframe  # noqa: E402
import pandas  # noqa: E402

PASSWORT = "Gartenzaun-17"
STUECK = 64 * 1024


@pytest.fixture(scope="module")
def pwdkrypt():
    if "PWDKRYPT" not in os.environ:
        pytest.skip("PWDKRYPT nennt kein pwdkrypt")
    return os.environ["PWDKRYPT"]


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=4, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        assert len(client.scheduler_info()["workers"]) == 4
        yield client


def _krypt(pwdkrypt, *argumente):
    umgebung = {**os.environ, "PWDKRYPT_PASSWORT": PASSWORT}
    subprocess.run([pwdkrypt, *argumente], check=True, env=umgebung)


def stueck_wandeln(quelle, ziel, stelle, schluessel):
    """One piece of a file, changed at its position and written there."""
    with open(quelle, "rb") as ein:
        ein.seek(stelle)
        daten = ein.read(STUECK)
    fd = os.open(ziel, os.O_WRONLY)
    try:
        os.pwrite(fd, schluessel.anwenden(daten, stelle), stelle)
    finally:
        os.close(fd)
    return os.getpid()


def test_ordner_von_dateien_in_stuecken(client, pwdkrypt, tmp_path, zufall):
    ein, aus, vergleich = (tmp_path / n for n in ("ein", "aus", "pwdkrypt"))
    for ordner in (ein, aus, vergleich):
        ordner.mkdir()
    auftraege = []
    for i in range(12):
        groesse = zufall.choice([0, 1, STUECK - 1, STUECK, zufall.randint(1, 5 * STUECK)])
        (ein / f"d{i}").write_bytes(zufall.randbytes(groesse))
        (aus / f"d{i}").write_bytes(bytes(groesse))
        auftraege += [(ein / f"d{i}", aus / f"d{i}", s) for s in range(0, groesse, STUECK)]
    schluessel = pwdchiffre.Schluessel(PASSWORT.encode())
    zukunft = client.map(stueck_wandeln, *zip(*auftraege), schluessel=schluessel, pure=False)
    prozesse = set(client.gather(zukunft))
    assert len(prozesse) > 1 and os.getpid() not in prozesse
    for i in range(12):
        _krypt(pwdkrypt, "-o", str(vergleich / f"d{i}"), str(ein / f"d{i}"))
        assert (aus / f"d{i}").read_bytes() == (vergleich / f"d{i}").read_bytes(), f"d{i}"


def spalte_wandeln(teil, schluessel):
    return pandas.Series(pwdchiffre.viele(schluessel, [t.encode() for t in teil],
                                          wie_zeichenkette=True), index=teil.index)


def test_spalte_von_zeichenketten(client, pwdkrypt, tmp_path, zufall):
    zeichen = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:-_/äöüß"
    texte = ["".join(zufall.choices(zeichen, k=zufall.randint(0, 40))) for _ in range(4000)]
    tabelle = dask.dataframe.from_pandas(pandas.DataFrame({"text": texte}), npartitions=8)
    schluessel = pwdchiffre.Schluessel(PASSWORT.encode())
    spalte = tabelle["text"].map_partitions(spalte_wandeln, schluessel, meta=("text", object))
    ergebnis = spalte.compute()
    (tmp_path / "zeilen").write_bytes(b"".join(t.encode() + b"\n" for t in texte))
    _krypt(pwdkrypt, "-z", "-o", str(tmp_path / "chiffre"), str(tmp_path / "zeilen"))
    assert list(ergebnis) == (tmp_path / "chiffre").read_bytes().split(b"\n")[:-1]
