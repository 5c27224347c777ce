# SPDX-License-Identifier: MIT
"""Lays out the JavaScript package and the page from their sources and the
WebAssembly build of the library, which both carry inside a script (base64):
nothing is fetched at run time, so the page works from file:// as well.

  bauen.py paket --wasm pwd.wasm --quelle js --lizenz LICENSE --version V --ziel DIR
  bauen.py seite --wasm pwd.wasm --modul js/pwd.js --quelle web --ziel DIR
"""

import argparse
import base64
import json
import pathlib
import re
import sys

KOPF = "// SPDX-License-Identifier: MIT\n// Written by the build from pwd.wasm: do not edit.\n"


def wasm_text(pfad):
    return base64.b64encode(pathlib.Path(pfad).read_bytes()).decode("ascii")


def schreiben(pfad, text):
    pfad.parent.mkdir(parents=True, exist_ok=True)
    alt = pfad.read_text(encoding="utf-8") if pfad.exists() else None
    if alt != text:
        pfad.write_text(text, encoding="utf-8")


def paket(a):
    quelle = pathlib.Path(a.quelle)
    ziel = pathlib.Path(a.ziel)
    daten = json.loads((quelle / "package.json").read_text(encoding="utf-8"))
    if daten["version"] != a.version:
        sys.exit(f"bauen.py: package.json hat Version {daten['version']}, das Projekt {a.version}")
    if daten.get("dependencies"):
        sys.exit("bauen.py: das Paket darf keine Abhaengigkeiten haben")
    for name in ("pwd.js", "pwd.d.ts", "package.json", "README.md"):
        schreiben(ziel / name, (quelle / name).read_text(encoding="utf-8"))
    schreiben(ziel / "LICENSE", pathlib.Path(a.lizenz).read_text(encoding="utf-8"))
    schreiben(ziel / "pwd_wasm.js", KOPF + f'export const wasmBase64 = "{wasm_text(a.wasm)}";\n')


def klassisch(modul, wasm):
    """The module as a classic script (browsers load no module from file://):
    its exports become the members of the global pwdModul, which the
    function pwdFabrik makes. The page hands that function's source to its
    Web Worker (a blob: URL, since a worker is loaded from no file://), so
    the WebAssembly is in the page once."""
    zeilen = []
    namen = []
    for zeile in modul.splitlines():
        if zeile.startswith("import "):
            if "./pwd_wasm.js" not in zeile:
                sys.exit(f"bauen.py: unerwarteter Import: {zeile}")
            continue
        treffer = re.match(r"export ((?:async )?function|const|class) (\w+)", zeile)
        if treffer:
            namen.append(treffer.group(2))
            zeile = zeile[len("export "):]
        elif re.match(r"\s*(export|import)\b", zeile):
            sys.exit(f"bauen.py: unerwartete Zeile: {zeile}")
        zeilen.append(zeile)
    rumpf = "\n".join("  " + z if z else z for z in zeilen)
    return (
        KOPF
        + "// The pwd module as a classic script: window.pwdModul.\n"
        + "function pwdFabrik() {\n"
        + '  "use strict";\n'
        + f'  const wasmBase64 = "{wasm}";\n'
        + rumpf
        + "\n  return Object.freeze({ "
        + ", ".join(namen)
        + " });\n}\nconst pwdModul = pwdFabrik();\n"
    )


def seite(a):
    quelle = pathlib.Path(a.quelle)
    ziel = pathlib.Path(a.ziel)
    modul = pathlib.Path(a.modul).read_text(encoding="utf-8")
    schreiben(ziel / "pwd.js", klassisch(modul, wasm_text(a.wasm)))
    for name in ("index.html", "seite.js", "seite.css"):
        schreiben(ziel / name, (quelle / name).read_text(encoding="utf-8"))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("art", choices=("paket", "seite"))
    p.add_argument("--wasm", required=True)
    p.add_argument("--quelle", required=True)
    p.add_argument("--ziel", required=True)
    p.add_argument("--modul")
    p.add_argument("--lizenz")
    p.add_argument("--version")
    a = p.parse_args()
    (paket if a.art == "paket" else seite)(a)


if __name__ == "__main__":
    main()
