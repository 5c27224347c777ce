# SPDX-License-Identifier: MIT
"""Builds pwdchiffre: first the project's library, by the project's own
CMake (its kernel files with their own compiler switches, the chooser at
load time), static and position independent; then the extension module
against CPython's stable ABI of 3.11, linked with that library.

From a checkout the library's sources are the tree around this folder; an
sdist carries them in bibliothek/, so it builds on its own.

With PWD_SYSTEMBIBLIOTHEK=1 in the environment nothing of the library is
built: the module links the shared library installed on the system (the
package libpwd-dev, or any prefix that pkg-config names as pwd), and needs
libpwd.so.1 at run time, as a distribution packages a binding."""

import os
import re
import shutil
import subprocess
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist
from wheel.bdist_wheel import bdist_wheel

HIER = Path(__file__).resolve().parent
# What configuring the project and building its library needs.
TEILE = ["CMakeLists.txt", "LICENSE", "cmake", "include", "src", "programme", "man"]


def wurzel():
    mitgebracht = HIER / "bibliothek"
    if (mitgebracht / "CMakeLists.txt").is_file():
        return mitgebracht
    return HIER.parent


def version():
    text = (wurzel() / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(\s*pwd\s+VERSION\s+([0-9.]+)", text).group(1)


def systembibliothek(ext):
    """Takes the installed library's flags from pkg-config; a library
    outside the loader's folders is found at run time by its rpath."""
    try:
        flaggen = subprocess.run(["pkg-config", "--cflags", "--libs", "pwd"], check=True,
                                 capture_output=True, text=True).stdout.split()
    except (OSError, subprocess.CalledProcessError) as fehler:
        raise SystemExit("setup.py: PWD_SYSTEMBIBLIOTHEK=1, aber pkg-config findet pwd "
                         f"nicht (Paket libpwd-dev?): {fehler}") from fehler
    for flagge in flaggen:
        art, wert = flagge[:2], flagge[2:]
        if art == "-I":
            ext.include_dirs.append(wert)
        elif art == "-L":
            ext.library_dirs.append(os.path.normpath(wert))
            ext.runtime_library_dirs.append(os.path.normpath(wert))
        elif art == "-l":
            ext.libraries.append(wert)
        else:
            ext.extra_compile_args.append(flagge)


class mit_bibliothek(build_ext):
    """Builds libpwd.a with CMake into the build folder, then the module;
    or links the installed library (PWD_SYSTEMBIBLIOTHEK=1)."""

    def run(self):
        # The module is one file, built anew each time: a module left in
        # build/ by the other kind of build is never taken for this one.
        self.force = True
        if os.environ.get("PWD_SYSTEMBIBLIOTHEK") == "1":
            for ext in self.extensions:
                systembibliothek(ext)
            super().run()
            return
        bau = Path(self.build_temp).resolve() / "pwd"
        aufruf = ["cmake", "-S", str(wurzel()), "-B", str(bau),
                  "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_SHARED_LIBS=OFF",
                  "-DPWD_BEIDE=OFF", "-DCMAKE_POSITION_INDEPENDENT_CODE=ON"]
        if shutil.which("ninja") and not (bau / "CMakeCache.txt").exists():
            aufruf += ["-G", "Ninja"]
        subprocess.run(aufruf, check=True)
        subprocess.run(["cmake", "--build", str(bau), "--target", "pwd"], check=True)
        for ext in self.extensions:
            ext.include_dirs += [str(wurzel() / "include"), str(bau / "include")]
            ext.extra_objects += [str(bau / "libpwd.a")]
        super().run()


class mit_quellen(sdist):
    """Puts the library's sources into the sdist, under bibliothek/."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        quelle = wurzel()
        ziel = Path(base_dir) / "bibliothek"
        for teil in TEILE:
            if (quelle / teil).is_dir():
                shutil.copytree(quelle / teil, ziel / teil,
                                ignore=shutil.ignore_patterns("__pycache__", "*.pyc"))
            else:
                ziel.mkdir(parents=True, exist_ok=True)
                shutil.copy2(quelle / teil, ziel / teil)


class mit_lizenz(bdist_wheel):
    """The wheel's .dist-info carries the project's licence, which lies at
    the top of the tree (or of bibliothek/ in an sdist), outside this
    folder, where setuptools would look for it."""

    @property
    def license_paths(self):
        return [str(wurzel() / "LICENSE")]


# The warnings of cmake/warnungen.cmake that every compiler knows, but
# -Wold-style-cast, which the casts in CPython's own macros break; as errors
# only in the project's own build, not for whoever builds the sdist with
# another compiler.
schalter = ["-std=c++20", "-fno-exceptions", "-fvisibility=hidden",
            "-Wall", "-Wextra", "-Wpedantic", "-Wconversion", "-Wsign-conversion",
            "-Wshadow", "-Wcast-qual", "-Wcast-align", "-Wformat=2",
            "-Wnull-dereference", "-Wimplicit-fallthrough", "-Wnon-virtual-dtor",
            "-Wundef"]
if os.environ.get("PWD_WERROR") == "1":
    schalter.append("-Werror")

setup(
    version=version(),
    packages=["pwdchiffre"],
    package_data={"pwdchiffre": ["py.typed", "*.pyi"]},
    include_package_data=False,
    ext_modules=[Extension(
        "pwdchiffre._bindung", ["bindung.cpp"],
        define_macros=[("Py_LIMITED_API", "0x030B0000")],
        py_limited_api=True, language="c++", extra_compile_args=schalter)],
    cmdclass={"build_ext": mit_bibliothek, "sdist": mit_quellen,
              "bdist_wheel": mit_lizenz},
    options={"bdist_wheel": {"py_limited_api": "cp311"}},
)
