# SPDX-License-Identifier: MIT
"""Asks a shell for the completions of pwdkrypt and pwdtest, as a user's Tab
would, and holds them to the programs' --hilfe.

    vervollstaendigung.py --shell bash|zsh|fish --programm PFAD... [--ordner DIR]

With --ordner DIR the shell reads the completion files the build wrote
(DIR/bash/NAME, DIR/zsh/_NAME, DIR/fish/NAME.fish); without it, it finds them
where it looks for installed ones, as after the package's installation.
bash runs non-interactively with bash-completion loaded; zsh runs
interactively on a pseudo-terminal and gets a Tab; fish answers complete -C.

For each program: the options offered for "-" and "--" are exactly those of
--hilfe, and so are those for "pwdkrypt --pa"; after an option whose value is
a DATEI (and for the arguments, where the synopsis names a DATEI) the names
of the folder are offered, after any other value none. Exits 77 (skipped)
with the reason when the shell or bash-completion is missing.
"""

import argparse
import os
import pathlib
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from handbuch import OPTION, pruefen, uebersprungen

DATEIEN = ["eins.txt", "zwei.pwd"]
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"


def aus_hilfe(programm):
    """--hilfe's options as {name: the name of its value, or None}, and
    whether its synopsis takes file names as arguments."""
    lauf = subprocess.run([programm, "--hilfe"], capture_output=True, check=False)
    pruefen(lauf.returncode == 0, f"{programm} --hilfe: Status {lauf.returncode}")
    hilfe = lauf.stdout.decode("ascii").replace("\r\n", "\n")
    optionen = {}
    for zeile in hilfe.splitlines():
        if re.match(r"\s+-", zeile):
            spalte = re.split(r"\s{2,}", zeile.strip())[0]
            for name, wert in re.findall(r"(?<![\w-])(--?[A-Za-z][\w-]*)(?:[= ]([A-Z]+))?",
                                         spalte):
                optionen[name] = wert or optionen.get(name)
    pruefen(optionen, f"{programm} --hilfe nennt keine Optionen")
    pruefen(set(optionen) == {o for o in optionen if OPTION.fullmatch(o)},
            f"{programm} --hilfe: unlesbare Option")
    aufruf = [z for z in hilfe.splitlines() if re.match(r"\s*(Aufruf|oder):", z)]
    return optionen, any("DATEI" in z for z in aufruf)


class Bash:
    """bash -c with bash-completion, the completion function called as
    readline would call it: COMP_WORDS, COMP_CWORD, COMP_LINE, COMP_POINT."""

    SKRIPT = r"""
source "$1" || exit 3
shift
# compopt acts on a completion that readline runs, and there is none here.
compopt() { :; }
if [[ -n $PWD_VV_DATEI ]]; then
  source "$PWD_VV_DATEI" || exit 3
elif declare -F _comp_load > /dev/null; then
  _comp_load "$1"
else
  __load_completion "$1"
fi
spec=$(complete -p "$1" 2> /dev/null) || { echo "keine Vervollstaendigung fuer $1" >&2; exit 4; }
[[ $spec =~ -F\ ([^ ]+) ]] || exit 5
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
"${BASH_REMATCH[1]}" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
"""

    def __init__(self, ordner, umgebung):
        if not shutil.which("bash"):
            uebersprungen("bash nicht installiert")
        if not os.path.exists(BASH_COMPLETION):
            uebersprungen(f"bash-completion nicht installiert ({BASH_COMPLETION})")
        self.ordner = ordner
        self.umgebung = umgebung

    def fragen(self, worte, ort):
        umgebung = dict(self.umgebung)
        umgebung["PWD_VV_DATEI"] = str(self.ordner / "bash" / worte[0]) if self.ordner else ""
        lauf = subprocess.run(["bash", "--norc", "--noprofile", "-c", self.SKRIPT, "bash",
                               BASH_COMPLETION, *worte], cwd=ort, env=umgebung,
                              capture_output=True, text=True, check=False, timeout=60)
        pruefen(lauf.returncode == 0 and not lauf.stderr,
                f"bash, {worte}: Status {lauf.returncode}, Fehlerausgabe {lauf.stderr!r}")
        return [z for z in lauf.stdout.splitlines() if z]

    def schliessen(self):
        pass


class Zsh:
    """An interactive zsh -f on a pseudo-terminal with compinit, whose
    compadd also writes each match it is given to a file; a line typed and
    Tab pressed, then the line cleared."""

    def __init__(self, ordner, umgebung, arbeit):
        if not shutil.which("zsh"):
            uebersprungen("zsh nicht installiert")
        self.treffer = arbeit / "zsh-treffer"
        self.treffer.write_text("")
        pfad = f"fpath=({ordner / 'zsh'} $fpath)" if ordner else ""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(arbeit)
            os.execvpe("zsh", ["zsh", "-f", "-i"], umgebung)
        zeilen = [
            "PS1='> '",
            pfad,
            "autoload -Uz compinit && compinit -u -D",
            # Matches compadd is asked to add (not those it is asked only
            # to sort out for its caller) go to the file as well.
            "compadd() { if (( ${@[(I)-[OAD]]} )); then builtin compadd \"$@\"; return; fi;"
            f" local -a t; builtin compadd -O t \"$@\"; print -rl -- \"${{t[@]}}\" >> {self.treffer};"
            " builtin compadd \"$@\"; }",
            f"print -r -- bereit > {arbeit / 'zsh-bereit'}",
        ]
        for zeile in zeilen:
            os.write(self.fd, zeile.encode() + b"\n")
        self.warten(lambda: (arbeit / "zsh-bereit").exists(), "zsh startet nicht")

    def lesen(self):
        while select.select([self.fd], [], [], 0)[0]:
            try:
                if not os.read(self.fd, 65536):
                    return
            except OSError:
                return

    def warten(self, bedingung, meldung, frist=20):
        ende = time.monotonic() + frist
        while not bedingung():
            pruefen(time.monotonic() < ende, meldung)
            self.lesen()
            time.sleep(0.02)

    def fragen(self, worte, ort):
        # cd with the line clear, done before anything else is typed: zsh
        # completes less while more input is waiting.
        marke = self.treffer.with_suffix(".fertig")
        marke.unlink(missing_ok=True)
        os.write(self.fd, b"\x15cd " + str(ort).encode() + b" && : > " + str(marke).encode()
                 + b"\n")
        self.warten(marke.exists, f"zsh, cd {ort}: keine Antwort")
        marke.unlink()
        self.treffer.write_text("")
        # The words typed and Tab; the line is cleared only once the matches
        # have stopped coming.
        os.write(self.fd, " ".join(worte).encode() + b"\t")
        self.ruhig_abwarten()
        # Ctrl-U clears the line; the command after it says the Tab is done.
        os.write(self.fd, b"\x15: > " + str(marke).encode() + b"\n")
        self.warten(marke.exists, f"zsh, {worte}: keine Antwort")
        return [z for z in self.treffer.read_text().splitlines() if z]

    def ruhig_abwarten(self, ruhe=0.3, leer=2, frist=10):
        """Until the file of matches has not changed for `ruhe` seconds, or
        for `leer` seconds while it is still empty."""
        ende = time.monotonic() + frist
        groesse, seit = -1, time.monotonic()
        while time.monotonic() < ende:
            self.lesen()
            jetzt = self.treffer.stat().st_size
            if jetzt != groesse:
                groesse, seit = jetzt, time.monotonic()
            elif time.monotonic() - seit >= (ruhe if jetzt else leer):
                return
            time.sleep(0.02)

    def schliessen(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


class Fish:
    """fish -c 'complete -C LINE', with the programs on PATH (fish loads a
    completion only for a command it finds). Its own configuration runs,
    which lays out where it looks; the user's is kept out by HOME."""

    def __init__(self, ordner, umgebung):
        if not shutil.which("fish"):
            uebersprungen("fish nicht installiert")
        self.ordner = ordner
        self.umgebung = umgebung

    def fragen(self, worte, ort):
        vorher = f"set -p fish_complete_path {self.ordner / 'fish'}; " if self.ordner else ""
        lauf = subprocess.run(["fish", "-c", vorher + 'complete -C "$argv"',
                               " ".join(worte)], cwd=ort, env=self.umgebung,
                              capture_output=True, text=True, check=False, timeout=60)
        pruefen(lauf.returncode == 0 and not lauf.stderr,
                f"fish, {worte}: Status {lauf.returncode}, Fehlerausgabe {lauf.stderr!r}")
        return [z.split("\t")[0] for z in lauf.stdout.splitlines() if z]

    def schliessen(self):
        pass


def vergleichen(shell, frage, angeboten, erwartet):
    fehlend = sorted(erwartet - angeboten)
    zuviel = sorted(angeboten - erwartet)
    pruefen(not fehlend and not zuviel,
            f"{shell}, '{frage}': fehlt {' '.join(fehlend) or 'nichts'}; "
            f"zu viel: {' '.join(zuviel) or 'nichts'}")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--shell", required=True, choices=["bash", "zsh", "fish"])
    p.add_argument("--programm", action="append", required=True)
    p.add_argument("--ordner", type=pathlib.Path)
    a = p.parse_args()
    if a.ordner:
        a.ordner = a.ordner.resolve()

    with tempfile.TemporaryDirectory(prefix="pwd-vv-") as tmp:
        arbeit = pathlib.Path(tmp)
        heim = arbeit / "heim"
        heim.mkdir()
        ort = arbeit / "ort"
        ort.mkdir()
        for name in DATEIEN:
            (ort / name).write_text("")
        leer = arbeit / "leer"
        leer.mkdir()
        # The programs on PATH, as a user has them; nothing of the caller's
        # shell configuration.
        pfade = [str(pathlib.Path(x).resolve().parent) for x in a.programm]
        umgebung = {"PATH": os.pathsep.join(pfade + [os.environ.get("PATH", "")]),
                    "HOME": str(heim), "TERM": "dumb", "LC_ALL": "C.UTF-8",
                    "XDG_CONFIG_HOME": str(heim / "config"),
                    "XDG_DATA_HOME": str(heim / "daten")}
        if a.shell == "bash":
            shell = Bash(a.ordner, umgebung)
        elif a.shell == "zsh":
            shell = Zsh(a.ordner, umgebung, arbeit)
        else:
            shell = Fish(a.ordner, umgebung)
        try:
            for programm in a.programm:
                name = pathlib.Path(programm).name
                optionen, mit_dateien = aus_hilfe(programm)

                def frage(*worte, wo=leer):
                    return set(shell.fragen([name, *worte], wo))

                # Every option, whichever way the shell lists them; a value
                # that follows "=" is not part of the name.
                angeboten = {o.rstrip("=") for o in frage("-") | frage("--")}
                vergleichen(a.shell, f"{name} -", angeboten, set(optionen))
                for anfang in ["--pa", "--h", "--v"]:
                    erwartet = {o for o in optionen if o.startswith(anfang)}
                    if erwartet:
                        angeboten = {o.rstrip("=") for o in frage(anfang)}
                        vergleichen(a.shell, f"{name} {anfang}", angeboten, erwartet)
                # File names after an option that takes a DATEI, and none
                # after one that takes anything else.
                for option, wert in sorted(optionen.items()):
                    if wert:
                        erwartet = set(DATEIEN) if wert == "DATEI" else set()
                        vergleichen(a.shell, f"{name} {option} ", frage(option, "", wo=ort),
                                    erwartet)
                # As arguments file names, where the synopsis has them (zsh
                # offers options there too).
                erwartet = set(DATEIEN) if mit_dateien else set()
                angeboten = {o for o in frage("", wo=ort) if not o.startswith("-")}
                vergleichen(a.shell, f"{name} ", angeboten, erwartet)
                print(f"{a.shell}, {name}: {' '.join(sorted(optionen))}; Dateinamen nach "
                      + (" ".join(sorted(o for o, w in optionen.items() if w == "DATEI"))
                         or "keiner Option") + (" und als Argumente" if mit_dateien else ""))
        finally:
            shell.schliessen()
    sys.exit(0)


if __name__ == "__main__":
    main()
