# SPDX-License-Identifier: MIT
"""The built wheel itself: one file tagged cp311-abi3, installed into a
fresh venv and into the machine's other CPythons, run from a folder outside
the tree. PWD_DIST names the folder that holds the wheel."""

import os
import subprocess
import sys
import sysconfig
import zipfile
from pathlib import Path

import pytest

from conftest import BAUM

VEKTOREN = BAUM / "tests" / "daten" / "vektoren.txt"
PRUEFER = Path(__file__).with_name("vektoren.py")


@pytest.fixture(scope="module")
def rad():
    if "PWD_DIST" not in os.environ:
        pytest.skip("PWD_DIST nennt keinen Ordner mit dem Rad")
    raeder = sorted(Path(os.environ["PWD_DIST"]).glob("pwdchiffre-*.whl"))
    assert len(raeder) == 1, raeder
    return raeder[0]


def _lauf(aufruf, ordner):
    ergebnis = subprocess.run(aufruf, cwd=ordner, capture_output=True, text=True,
                              env={**os.environ, "PYTHONPATH": ""})
    assert ergebnis.returncode == 0, ergebnis.stdout + ergebnis.stderr
    return ergebnis.stdout


def test_ein_rad_fuer_die_stabile_abi(rad):
    assert rad.name.split("-")[2:4] == ["cp311", "abi3"]
    with zipfile.ZipFile(rad) as z:
        namen = z.namelist()
    module = [n for n in namen if n.endswith(".so")]
    assert module == ["pwdchiffre/_bindung.abi3.so"], namen
    for datei in ("pwdchiffre/py.typed", "pwdchiffre/_bindung.pyi", "pwdchiffre/__init__.py"):
        assert datei in namen
    # The licence travels in the .dist-info, as the project's own text.
    lizenz = [n for n in namen if n.endswith(".dist-info/LICENSE")]
    assert len(lizenz) == 1, namen
    with zipfile.ZipFile(rad) as z:
        assert z.read(lizenz[0]) == (BAUM / "LICENSE").read_bytes()


def test_im_frischen_venv_ausserhalb_des_baums(rad, tmp_path):
    venv = tmp_path / "venv"
    _lauf([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], tmp_path)
    python = venv / "bin" / "python"
    _lauf([python, "-m", "pip", "install", "-q", "--no-index", "--no-deps", str(rad)], tmp_path)
    ausgabe = _lauf([python, PRUEFER, VEKTOREN], tmp_path)
    assert str(venv) in ausgabe, ausgabe
    # Debian's numpy is visible beside it, and is read in place.
    _lauf([python, "-c", "import numpy, pwdchiffre; a = numpy.zeros(4, numpy.uint8); "
           "assert pwdchiffre.pwd_bytes(b'k', a, out=a) is a and a.any()"], tmp_path)


def _andere_cpythons():
    eigene = sysconfig.get_python_version()
    gefunden = {}
    for python in sorted(Path.home().glob(".pyenv/versions/3.*/bin/python3")):
        version = python.parents[1].name.rsplit(".", 1)[0]
        if version in ("3.12", "3.13") and version != eigene:
            gefunden[version] = python
    return gefunden


@pytest.mark.parametrize("version", ["3.12", "3.13"])
def test_dasselbe_rad_in_anderen_cpythons(rad, tmp_path, version):
    python = _andere_cpythons().get(version)
    if python is None:
        pytest.skip(f"kein CPython {version} unter ~/.pyenv")
    ziel = tmp_path / "site"
    # pip checks the tag: the wheel must be one this CPython accepts.
    _lauf([python, "-m", "pip", "install", "-q", "--no-index", "--no-deps",
           "--disable-pip-version-check", "--target", str(ziel), str(rad)], tmp_path)
    ausgabe = subprocess.run([python, "-I", "-c",
                              f"import sys; sys.path.insert(0, {str(ziel)!r}); "
                              f"sys.argv = ['', {str(VEKTOREN)!r}]; "
                              f"exec(open({str(PRUEFER)!r}).read())"],
                             cwd=tmp_path, capture_output=True, text=True)
    assert ausgabe.returncode == 0, ausgabe.stdout + ausgabe.stderr
    assert f"Python {version}" in ausgabe.stdout, ausgabe.stdout
