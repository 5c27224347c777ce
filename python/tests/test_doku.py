# SPDX-License-Identifier: MIT
"""The docs run as written, taken from their own text: the README's Python
lines (the venv, pip install from the checkout, the example) in a fresh
clone of the tree, and each Dask program of docs/python.md, saved as a user
saves it and run in a folder of its data. PWDKRYPT names the pwdkrypt that
the programs' files are compared with."""

import os
import re
import shutil
import subprocess
import sys

import pytest

from conftest import BAUM, referenz


def bloecke(pfad, abschnitt, sprache):
    """The fenced blocks of one language in the section headed `abschnitt`
    (up to the next heading of its level or above)."""
    text = pfad.read_text(encoding="utf-8")
    kopf = re.search(rf"^(#+) {re.escape(abschnitt)}\n", text, re.M)
    assert kopf, f"kein Abschnitt {abschnitt!r} in {pfad.name}"
    rest = text[kopf.end():]
    ende = re.search(rf"^#{{1,{len(kopf.group(1))}}} ", rest, re.M)
    rest = rest[:ende.start()] if ende else rest
    return re.findall(rf"^```{sprache}\n(.*?)^```$", rest, re.M | re.S)


def _lauf(aufruf, ordner, **art):
    # A Dask program that starts its cluster on import waits for its
    # workers for ever: the time limit turns that into a failure.
    lauf = subprocess.run(aufruf, cwd=ordner, capture_output=True, text=True, timeout=600,
                          **art)
    assert lauf.returncode == 0, f"{aufruf}\n{lauf.stdout}{lauf.stderr}"
    return lauf


@pytest.fixture(scope="module")
def pwdkrypt():
    if "PWDKRYPT" not in os.environ:
        pytest.skip("PWDKRYPT nennt kein pwdkrypt")
    return os.environ["PWDKRYPT"]


def test_liesmich_aus_einem_frischen_klon(tmp_path):
    if shutil.which("git") is None or not (BAUM / ".git").exists():
        pytest.skip("kein git-Baum, aus dem zu klonen waere")
    klon, heim = tmp_path / "klon", tmp_path / "heim"
    heim.mkdir()
    _lauf(["git", "clone", "-q", str(BAUM), str(klon)], tmp_path)
    (befehle,) = bloecke(BAUM / "README.md", "From Python", "sh")
    (beispiel,) = bloecke(BAUM / "README.md", "From Python", "python")
    # As a user runs them, one line after another in the clone, with a home
    # of the test's own; no python3 of another kind comes first on PATH.
    umgebung = {k: v for k, v in os.environ.items() if not k.startswith(("PYTHON", "VIRTUAL_ENV"))}
    # The library's build beside the other tests takes six cores, not all.
    umgebung.update(HOME=str(heim), PATH="/usr/bin:/bin", CMAKE_BUILD_PARALLEL_LEVEL="6")
    zeilen = [z for z in befehle.splitlines() if z.strip() and not z.startswith("#")]
    assert any("pip install --no-build-isolation ./python" in z for z in zeilen), zeilen
    for zeile in zeilen:
        _lauf(["bash", "-euc", zeile], klon, env=umgebung)
    python = heim / "pwd-venv" / "bin" / "python"
    (tmp_path / "beispiel.py").write_text(beispiel, encoding="utf-8")
    lauf = _lauf([str(python), str(tmp_path / "beispiel.py")], klon, env=umgebung)
    # The installed package is the clone's, in the venv, not the one under test.
    ort = _lauf([str(python), "-c", "import pwdchiffre; print(pwdchiffre.__file__)"],
                tmp_path, env=umgebung).stdout
    assert ort.startswith(str(heim / "pwd-venv")), ort
    assert lauf.stderr == "" and lauf.stdout.startswith("<pwdchiffre.Fund: "), lauf.stdout


def _programme():
    programme = [b for b in bloecke(BAUM / "docs" / "python.md", "Beyond one machine: Dask", "python")]
    assert len(programme) == 2
    for programm in programme:
        assert 'if __name__ == "__main__":' in programm
    return programme


PROGRAMME = _programme()


def _krypt(pwdkrypt, *argumente):
    umgebung = {**os.environ, "PWDKRYPT_PASSWORT": "tulpen"}
    return subprocess.run([pwdkrypt, *argumente], check=True, env=umgebung,
                          capture_output=True).stdout


def test_dask_ordner_in_stuecken(tmp_path, pwdkrypt, zufall):
    pytest.importorskip("distributed")
    (tmp_path / "ein").mkdir()
    groessen = [0, 1, 1 << 20, (1 << 20) + 1, zufall.randint(1, 3 << 20)]
    for i, groesse in enumerate(groessen):
        (tmp_path / "ein" / f"d{i}").write_bytes(zufall.randbytes(groesse))
    (tmp_path / "programm.py").write_text(PROGRAMME[0], encoding="utf-8")
    # The folder aus is the program's to make.
    _lauf([sys.executable, "programm.py"], tmp_path)
    assert sorted(os.listdir(tmp_path / "aus")) == sorted(os.listdir(tmp_path / "ein"))
    for i in range(len(groessen)):
        erwartet = _krypt(pwdkrypt, str(tmp_path / "ein" / f"d{i}"), "-o", "-")
        assert (tmp_path / "aus" / f"d{i}").read_bytes() == erwartet, f"d{i}"


def test_dask_spalte_von_zeichenketten(tmp_path, zufall):
    pytest.importorskip("dask.dataframe")
    pytest.importorskip("distributed")
    zeichen = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-_äöüß"
    namen = []
    for teil in range(3):
        werte = ["".join(zufall.choices(zeichen, k=zufall.randint(1, 30))).strip() or "x"
                 for _ in range(zufall.randint(1, 400))]
        namen += werte
        zeilen = "".join(f"{i},{w}\n" for i, w in enumerate(werte))
        (tmp_path / f"kunden-{teil}.csv").write_text("nummer,name\n" + zeilen, encoding="utf-8")
    (tmp_path / "programm.py").write_text(PROGRAMME[1], encoding="utf-8")
    _lauf([sys.executable, "programm.py"], tmp_path)
    erwartet = b"".join(referenz.pwd(b"tulpen", n.encode()) + b"\n" for n in namen)
    assert (tmp_path / "aus" / "namen.pwd").read_bytes() == erwartet
