# SPDX-License-Identifier: MIT
"""Checks that a shared library exports its public interface and nothing
else: the five C functions and the C++ overloads of pwd, pwd_legen,
pwd_anwenden and pwd_finden. Reads the dynamic symbols of an ELF library with nm, or the
export table of a DLL with objdump, demangled in both cases."""

import argparse
import re
import subprocess
import sys

C_NAMEN = {"pwd", "pwd_bytes", "pwd_legen", "pwd_anwenden", "pwd_finden"}
CXX_NAMEN = {"pwd", "pwd_legen", "pwd_anwenden", "pwd_finden"}


def elf_symbole(nm, bibliothek):
    aus = subprocess.run([nm, "-D", "--defined-only", "-C", bibliothek],
                         check=True, capture_output=True, text=True).stdout
    # "0000000000002c9d T pwd_bytes": the name is all after the type letter.
    return [z.split(" ", 2)[2] for z in aus.splitlines() if z.strip()]


def pe_symbole(objdump, cxxfilt, bibliothek):
    aus = subprocess.run([objdump, "-p", bibliothek], check=True,
                         capture_output=True, text=True).stdout
    namen = []
    tabelle = False
    for zeile in aus.splitlines():
        if zeile.startswith("[Ordinal/Name Pointer] Table"):
            tabelle = True
            continue
        if tabelle:
            treffer = re.match(r"\s+\[\s*\d+\]\s+(\S+)$", zeile)
            if not treffer:
                break
            namen.append(treffer.group(1))
    if not namen:
        return []
    aus = subprocess.run([cxxfilt], input="\n".join(namen) + "\n", check=True,
                         capture_output=True, text=True).stdout
    return aus.splitlines()


def fremde(symbole):
    """The symbols that are not public, and the public ones that are missing."""
    gesehen = []
    fremd = []
    for name in symbole:
        kopf = name.split("(", 1)[0]
        if name in C_NAMEN or (name != kopf and kopf in CXX_NAMEN):
            gesehen.append(name)
        else:
            fremd.append(name)
    fehlt = sorted(C_NAMEN - set(gesehen))
    fehlt += sorted(n + "(...)" for n in CXX_NAMEN
                    if not any(g.startswith(n + "(") for g in gesehen))
    return fremd, fehlt


def main():
    argumente = argparse.ArgumentParser(description=__doc__)
    argumente.add_argument("bibliothek")
    argumente.add_argument("--nm", default="nm")
    argumente.add_argument("--objdump", help="DLL: objdump des Ziels")
    argumente.add_argument("--cxxfilt", default="c++filt")
    a = argumente.parse_args()
    if a.objdump:
        symbole = pe_symbole(a.objdump, a.cxxfilt, a.bibliothek)
    else:
        symbole = elf_symbole(a.nm, a.bibliothek)
    fremd, fehlt = fremde(symbole)
    for name in fremd:
        print("symbole: nicht oeffentlich, aber sichtbar: " + name)
    for name in fehlt:
        print("symbole: oeffentlich, aber nicht sichtbar: " + name)
    if fremd or fehlt or len(symbole) != len(C_NAMEN) + len(CXX_NAMEN):
        if not fremd and not fehlt:
            print("symbole: doppelt: " + ", ".join(sorted(symbole)))
        return 1
    print("symbole: %d sichtbar, alle oeffentlich" % len(symbole))
    return 0


if __name__ == "__main__":
    sys.exit(main())
