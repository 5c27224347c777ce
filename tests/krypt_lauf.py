# SPDX-License-Identifier: MIT
"""The runner of pwdkrypt's end-to-end cases (krypt_ende.py): builds each
case's folder, runs the real program as the case says (its user, limits,
faults laid by tests/eingriff.cpp or strace, what another process does
meanwhile, a terminal), and compares its exit status, standard output,
standard error and every file of the folder afterwards byte for byte with
what the case says they must be.

    krypt_ende.py --programm PWDKRYPT --version X.Y.Z
                  [--vor "COMMAND ..."] [--windows] [--vergleich NATIV]

--vor puts a command before every run (an emulator); --windows leaves out,
with the reason, the cases that a Windows program cannot be given;
--vergleich runs every case with a second program as well (the native build
beside a cross build) and requires the same bytes from both. Random data
comes from the seed in PWD_SEED, or a new one that is printed.
"""

import argparse
import dataclasses
import fcntl
import hashlib
import os
import random
import re
import resource
import select
import shlex
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import termios
import threading
import time
import grp
import pwd as benutzer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import referenz as ref  # noqa: E402
import tabelle  # noqa: E402
from aufrufe import programm_pid, wartet_im_aufruf  # noqa: E402

MIB = 1 << 20
BLOCK_GROESSE = 128 << 10  # what pwdkrypt reads and writes at a time
SAAT = int(os.environ.get("PWD_SEED") or random.SystemRandom().randrange(1 << 32))
ZUFALL = random.Random(SAAT)

WINDOWS = False  # set by --windows: lines of diagnostics end in CR LF
EINGRIFF = ""  # the library of --eingriff
VERZEICHNIS = "verzeichnis"  # a file entry that is a directory
FIFO = ("fifo",)  # a file entry that is a named pipe
SOCKEL = ("sockel",)  # a file entry that is a UNIX socket, bound and closed again
VERSION = object()  # standard output: the version line


@dataclasses.dataclass(frozen=True)
class Gross:
    """n bytes of a seeded 1 MiB block repeated, or their cipher text under
    `passwort`, and `anhang` after them; written and compared in pieces, by
    digest."""
    n: int
    passwort: bytes = b""
    anhang: bytes = b""

    def stuecke(self):
        block = BLOCK
        pos = 0
        while pos < self.n:
            stueck = block[: min(MIB, self.n - pos)]
            yield ref.strom_bytes(self.passwort, pos, stueck) if self.passwort else stueck
            pos += len(stueck)
        if self.anhang:
            yield self.anhang

    def digest(self):
        h = hashlib.sha256()
        for s in self.stuecke():
            h.update(s)
        return "%d Bytes, sha256 %s" % (self.n + len(self.anhang), h.hexdigest())


BLOCK = ZUFALL.randbytes(MIB)


@dataclasses.dataclass(frozen=True)
class Strom:
    """n bytes of one value and then `ende`, fed to standard input piece by
    piece while the program runs: more than the test would hold at once."""
    n: int
    byte: bytes = b"x"
    ende: bytes = b""

    def stuecke(self):
        stueck = self.byte * MIB
        for pos in range(0, self.n, MIB):
            yield stueck[: min(MIB, self.n - pos)]
        if self.ende:
            yield self.ende


@dataclasses.dataclass
class Fall:
    name: str
    # The call: arguments, environment, standard streams.
    args: list = dataclasses.field(default_factory=list)
    env: dict = dataclasses.field(default_factory=dict)
    eingabe: object = None  # bytes through a pipe, "<name" a file, None nothing
    passwort_fd: object = None  # fed through a pipe, bytes or pieces; "{fd}" in args is its number
    zu: tuple = ()  # standard streams closed for the run
    stdout_voll: bool = False
    stdout_datei: str = ""  # standard output appends to this file of the folder
    terminal: str = ""  # "frage": the controlling terminal, "fehler": stderr
    antwort: bytes = None  # typed at the prompt; None: a signal instead
    anhalten: bool = False  # Ctrl+Z at the prompt, and a shell that turns the echo on
    ohne_sigcont: bool = False  # that shell ignores SIGCONT, and so does the program
    terminal_danach: bytes = None  # what the terminal shows after the prompt, if checked
    schale: str = ""  # a bash command around the run, "$@" the program and its arguments
    # The folder before the run.
    dateien: dict = dataclasses.field(default_factory=dict)  # before the run
    rechte: dict = dataclasses.field(default_factory=dict)  # name -> mode
    besitzer: dict = dataclasses.field(default_factory=dict)  # name -> (user, group)
    tief: bool = False  # the files and the working directory lie beyond PATH_MAX from /
    # What the run meets: its user, faults, limits and interruptions.
    als_nobody: bool = False
    unterbrechen: object = None  # (signal, file that must have grown first)
    dateigrenze: int = 0  # RLIMIT_FSIZE of the run, to make writes fail
    strace: str = ""  # a failure injected by strace, e.g. "fsync:error=EIO"
    strace_datei: str = ""  # the failure only in calls on this file
    eingriff: dict = dataclasses.field(default_factory=dict)  # faults of tests/eingriff.cpp
    prozessoren: str = ""  # the run is bound to these processors (taskset -c)
    rohr_leser: str = ""  # a FIFO of the folder that the test reads meanwhile
    # What must come of it.
    status: int = 0
    stdout: object = b""  # bytes, or a function that checks them
    stderr: object = b""  # bytes, or a function that checks them
    danach: dict = None  # files after the run; None: as before
    danach_rechte: dict = dataclasses.field(default_factory=dict)  # POSIX only
    danach_besitzer: dict = dataclasses.field(default_factory=dict)  # name -> user
    rohr_inhalt: object = b""  # what the reader of rohr_leser must read, or a check of it
    faeden: int = None  # how many threads the run must start
    fortschritt_zahlen: bool = False  # each progress line held against strace's record
    frist: int = 300  # seconds the run may take before it counts as hanging
    offene_dateien: int = 0  # RLIMIT_NOFILE of the run
    adressraum: int = 0  # RLIMIT_AS of the run, in bytes
    speicher: tuple = ()  # (k, b): the peak memory grows by at most b bytes a file over k files
    waehrenddessen: tuple = ()  # what another process does meanwhile, see waehrenddessen()
    beim_warten: tuple = ()  # steps of waehrenddessen() while the run waits for passwort_fd
    attribute: dict = dataclasses.field(default_factory=dict)  # name -> commands before the run
    danach_attribute: dict = dataclasses.field(default_factory=dict)  # name -> attributes kept
    nur_lesbar: str = ""  # this folder a read-only bind mount for the run
    # Where the case cannot be given.
    nur_posix: str = ""
    nur_windows: str = ""  # why the case holds on Windows alone
    nicht_unter: dict = dataclasses.field(default_factory=dict)  # emulator or --unter -> why
def kette(n, ziel):
    """n symbolic links one after the other, l0 to l(n-1), the last to `ziel`."""
    return {"l%d" % i: ("weich", "l%d" % (i + 1) if i + 1 < n else ziel) for i in range(n)}



# A file capability (CAP_NET_BIND_SERVICE permitted), which only a process
# that holds CAP_SETFCAP may set.
FAEHIGKEIT = "0x0000000200040000000000000000000000000000"



def schritte(fall):
    """The steps of fall.waehrenddessen: one, or a tuple of them."""
    w = fall.waehrenddessen
    return w if isinstance(w[0], tuple) else (w,)


def waehrenddessen(schritt, ordner, env, programm, vor, notizen):
    """What another process does to the file while the program is held
    before its rename (strace delays its fsync), still works on a large
    file or waits for its password: ("anhaengen", name, bytes) appends,
    ("ueberschreiben", name, bytes) writes over the start, ("kuerzen", name,
    n) cuts it to n bytes, ("rechte", name, mode) sets its rights,
    ("ersetzen", name, bytes) puts a new file in its place, ("verweis",
    name, target) a symbolic link, ("hart", name, other) a hard link of
    another file, ("fifo", name) a FIFO, ("ordner", name) a folder;
    ("zweiter", name, args, status, stderr) runs the program a second time
    on it, which must end as given. A step ("im_aufruf", calls) before
    them waits until the program is in one of those system calls."""
    was, name, *rest = schritt
    pfad = os.path.join(ordner, name)
    neu = pfad + ".neu"
    if was in ("verweis", "hart", "fifo"):
        if was == "verweis":
            os.symlink(rest[0], neu)
        elif was == "hart":
            os.link(os.path.join(ordner, rest[0]), neu)
        else:
            os.mkfifo(neu)
        os.rename(neu, pfad)
    elif was == "ordner":
        os.remove(pfad)
        os.mkdir(pfad)
    elif was == "kuerzen":
        os.truncate(pfad, rest[0])
    elif was == "rechte":
        os.chmod(pfad, rest[0])
    elif was == "anhaengen":
        with open(pfad, "ab") as f:
            f.write(rest[0])
    elif was == "ueberschreiben":
        with open(pfad, "r+b") as f:
            f.write(rest[0])
    elif was == "ersetzen":
        with open(pfad + ".neu", "wb") as f:
            f.write(rest[0])
        os.rename(pfad + ".neu", pfad)
    else:
        args, status, stderr = rest
        if WINDOWS and programm.endswith(".exe"):
            stderr = stderr.replace(b"\n", b"\r\n")
        r = subprocess.run([os.fsencode(a) for a in shlex.split(vor)] + [os.fsencode(programm)]
                           + args, cwd=ordner, env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=120, check=False)
        if (r.returncode, r.stderr) != (status, stderr):
            notizen.append("zweiter Lauf: Status %d, %r" % (r.returncode, r.stderr))


def attribute_lesen(ordner, namen):
    """The extended attributes of the named files: name -> {attribute: value}."""
    return {n: {a: os.getxattr(os.path.join(ordner, n), a)
                for a in os.listxattr(os.path.join(ordner, n))} for n in namen}


def anlegen(wurzel, fall):
    """Lays out the case's files in the folder open as `wurzel`, each by its
    name from there: a path from / may be longer than the system takes."""
    for name, inhalt in fall.dateien.items():
        if inhalt == VERZEICHNIS:
            os.mkdir(name, dir_fd=wurzel)
        elif inhalt == FIFO:
            os.mkfifo(name, dir_fd=wurzel)
        elif inhalt == SOCKEL:
            with socket.socket(socket.AF_UNIX) as s:
                s.bind(os.path.join(os.readlink("/proc/self/fd/%d" % wurzel), name))
        elif isinstance(inhalt, tuple) and inhalt[0] == "weich":
            os.symlink(inhalt[1], name, dir_fd=wurzel)
        elif isinstance(inhalt, tuple):
            os.link(inhalt[1], name, src_dir_fd=wurzel, dst_dir_fd=wurzel)
        else:
            g = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666, dir_fd=wurzel)
            with open(g, "wb") as f:
                for s in (inhalt.stuecke() if isinstance(inhalt, Gross) else [inhalt]):
                    f.write(s)
    for name, modus in sorted(fall.rechte.items(), key=lambda x: -len(x[0])):
        os.chmod(name, modus, dir_fd=wurzel)
    for name, (nutzer, gruppe) in fall.besitzer.items():
        os.chown(name, benutzer.getpwnam(nutzer).pw_uid, grp.getgrnam(gruppe).gr_gid,
                 dir_fd=wurzel)
    for name, befehle in fall.attribute.items():
        for befehl in befehle:
            subprocess.run(befehl + [name], cwd=os.readlink("/proc/self/fd/%d" % wurzel),
                           check=True)


def inhalt_lesen(ordner):
    """Every entry below the folder: a directory, or a file's digest or bytes
    and its permission bits; and the owner of each regular file. Each is
    reached from its folder's descriptor, however deep it lies."""
    alles = {}
    besitz = {}
    for wurzel, verzeichnisse, namen, fd in os.fwalk(ordner):
        for v in verzeichnisse:
            alles[os.path.relpath(os.path.join(wurzel, v), ordner)] = (VERZEICHNIS, None)
        for n in namen:
            pfad = os.path.join(wurzel, n)
            if stat.S_ISLNK(os.stat(n, dir_fd=fd, follow_symlinks=False).st_mode):
                alles[os.path.relpath(pfad, ordner)] = ("weich", os.readlink(n, dir_fd=fd))
                continue
            st = os.stat(n, dir_fd=fd)
            if stat.S_ISFIFO(st.st_mode) or stat.S_ISSOCK(st.st_mode):
                art = FIFO if stat.S_ISFIFO(st.st_mode) else SOCKEL
                alles[os.path.relpath(pfad, ordner)] = (art, stat.S_IMODE(st.st_mode))
                continue
            besitz[os.path.relpath(pfad, ordner)] = benutzer.getpwuid(st.st_uid).pw_name
            with open(os.open(n, os.O_RDONLY, dir_fd=fd), "rb") as f:
                daten = f.read() if st.st_size <= 8 * MIB else None
            if daten is None:
                h = hashlib.sha256()
                with open(os.open(n, os.O_RDONLY, dir_fd=fd), "rb") as f:
                    while s := f.read(MIB):
                        h.update(s)
                daten = "%d Bytes, sha256 %s" % (st.st_size, h.hexdigest())
            alles[os.path.relpath(pfad, ordner)] = (daten, stat.S_IMODE(st.st_mode))
    return alles, besitz


def nobody_geht(programm, vor):
    """Why the program cannot run as nobody here, or ''."""
    if os.geteuid() != 0:
        return "nur als root kann der Test zu nobody wechseln"
    if not os.path.exists("/usr/bin/setpriv"):
        return "setpriv fehlt"
    r = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
                       + shlex.split(vor) + [programm, "--version"], capture_output=True)
    if r.returncode != 0:
        return "nobody kann %s nicht ausfuehren" % programm
    return ""


def rohr_lesen(pfad, prozess, gelesen):
    """Reads a FIFO until the program has ended and nothing is left in it."""
    fd = os.open(pfad, os.O_RDONLY | os.O_NONBLOCK)
    try:
        while True:
            ende = prozess.poll() is not None
            try:
                stueck = os.read(fd, 1 << 16)
            except BlockingIOError:
                stueck = None  # a writer, but nothing yet
            if stueck:
                gelesen.append(stueck)
            elif ende:
                break
            elif stueck is None:
                select.select([fd], [], [], 0.05)
            else:
                time.sleep(0.01)  # no writer yet
    finally:
        os.close(fd)


def mit_grenze(grenze):
    """Writes beyond `grenze` bytes would raise SIGXFSZ, left at its default:
    the program itself must turn it into a failed write."""
    def vorher():
        resource.setrlimit(resource.RLIMIT_FSIZE, (grenze, grenze))
    return vorher


def ohne_kern(davor):
    """A signal that would dump a core leaves none in the case's folder."""
    def vorher():
        if davor:
            davor()
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return vorher


# A shell's job control, for a program asked for its password: it runs the
# program as a job of its own in the foreground of the terminal, and when
# the job stops, it takes the terminal back, says on the terminal whether
# the echo is on as the job left it, turns the echo on as a shell restores
# its own settings, gives the terminal back, continues the job and says so
# on the terminal. It ends as the job ends. With "ohne_sigcont" first it
# ignores SIGCONT, and the job inherits that.
SCHALE = r"""
import os, signal, sys, termios
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
if sys.argv[1] == "ohne_sigcont":
    signal.signal(signal.SIGCONT, signal.SIG_IGN)
tty = os.open("/dev/tty", os.O_RDWR)
kind = os.fork()
if kind == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(tty, os.getpid())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execv(sys.argv[2], sys.argv[2:])
try:
    os.setpgid(kind, kind)
except OSError:
    pass
os.tcsetpgrp(tty, kind)
while True:
    _, status = os.waitpid(kind, os.WUNTRACED)
    if os.WIFSTOPPED(status):
        os.tcsetpgrp(tty, os.getpgrp())
        a = termios.tcgetattr(tty)
        os.write(tty, b"[angehalten, Echo %s]" % (b"an" if a[3] & termios.ECHO else b"aus"))
        a[3] |= termios.ECHO
        termios.tcsetattr(tty, termios.TCSANOW, a)
        os.tcsetpgrp(tty, kind)
        os.killpg(kind, signal.SIGCONT)
        os.write(tty, b"[fortgesetzt]")
        continue
    os.tcsetpgrp(tty, os.getpgrp())
    sys.exit(os.waitstatus_to_exitcode(status) % 256)
"""


def mit_dateien(anzahl, davor):
    """At most `anzahl` descriptors open in the child, as `ulimit -n` sets."""
    def vorher():
        if davor:
            davor()
        resource.setrlimit(resource.RLIMIT_NOFILE, (anzahl, anzahl))
    return vorher


def mit_adressraum(groesse, davor):
    """At most `groesse` bytes of address space in the child, as `ulimit -v`
    sets."""
    def vorher():
        if davor:
            davor()
        resource.setrlimit(resource.RLIMIT_AS, (groesse, groesse))
    return vorher


def attribute_gehen(faehigkeit):
    """Why the temporary folders hold no extended attributes and ACLs here,
    or with `faehigkeit` no file capability either, or ''."""
    if not shutil.which("setfattr") or not shutil.which("setfacl"):
        return "setfattr oder setfacl fehlt (Pakete attr und acl)"
    with tempfile.NamedTemporaryFile(prefix="pwdkrypt-") as f:
        try:
            os.setxattr(f.name, "user.probe", b"1")
        except OSError as e:
            return "das Dateisystem der Zwischenordner nimmt keine Attribute: %s" % e
        if subprocess.run(["setfacl", "-m", "u:nobody:r", f.name],
                          capture_output=True, check=False).returncode != 0:
            return "das Dateisystem der Zwischenordner nimmt keine ACLs"
        if faehigkeit and subprocess.run(
                ["setfattr", "-n", "security.capability", "-v", FAEHIGKEIT, f.name],
                capture_output=True, check=False).returncode != 0:
            return "hier darf der Test keiner Datei eine Faehigkeit geben"
    return ""


def nur_lesbar_geht():
    """Why no folder can be made a read-only bind mount here, or ''."""
    r = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c",
                        "mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp"],
                       capture_output=True, check=False)
    return "" if r.returncode == 0 else "kein Einhaengen im eigenen Namensraum (unshare -m)"


def geschlossen(kanaele, davor):
    """Closes standard streams of the child, as `<&-` or `>&-` would."""
    def vorher():
        if davor:
            davor()
        for k in kanaele:
            os.close(k)
    return vorher


def terminal_kind(slave):
    """The child's controlling terminal becomes the pseudo-terminal."""
    def vorher():
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    return vorher


def echo_an(fd):
    return bool(termios.tcgetattr(fd)[3] & termios.ECHO)


def lesen_bis(fd, marke, frist=20):
    gelesen = b""
    ende = time.monotonic() + frist
    while marke not in gelesen and time.monotonic() < ende:
        if select.select([fd], [], [], 0.1)[0]:
            try:
                gelesen += os.read(fd, 4096)
            except OSError:
                break
    return gelesen


def warten_auf_wachstum(ordner, mindestens, prozess):
    """Waits until a temporary file beside the target holds `mindestens` bytes."""
    ende = time.monotonic() + 60
    while time.monotonic() < ende and prozess.poll() is None:
        for n in os.listdir(ordner):
            if ".pwdkrypt-" in n:
                try:
                    if os.stat(os.path.join(ordner, n)).st_size >= mindestens:
                        return True
                except FileNotFoundError:
                    pass
        time.sleep(0.0005)
    return False


def arbeitsordner(ordner, fall):
    """The folder that holds the case's files, open, and its path below
    `ordner` ("" for `ordner` itself). For a deep case a chain of folders,
    made one below the other, whose path from / is longer than PATH_MAX
    (4096 bytes on Linux) and than any path pwdkrypt builds."""
    wurzel = os.open(ordner, os.O_RDONLY | os.O_DIRECTORY)
    glieder = []
    while fall.tief and len(ordner) + 251 * len(glieder) <= 5000:
        glied = "t%02d" % len(glieder) + "t" * 247
        os.mkdir(glied, dir_fd=wurzel)
        tiefer = os.open(glied, os.O_RDONLY | os.O_DIRECTORY, dir_fd=wurzel)
        os.close(wurzel)
        wurzel = tiefer
        glieder.append(glied)
    return wurzel, "/".join(glieder)


def darin(wurzel, davor):
    """The child works in the folder open as `wurzel`, reached by its
    descriptor: no path from / may name it."""
    def vorher():
        if davor:
            davor()
        os.fchdir(wurzel)
    return vorher


def ohne_kette(eintraege, kette):
    """The entries below the chain of folders `kette` by their names from
    its end; the chain's own folders left out, anything beside it kept."""
    aus = {}
    for name, wert in eintraege.items():
        if (kette + "/").startswith(name + "/"):
            continue
        aus[name[len(kette) + 1:] if name.startswith(kette + "/") else name] = wert
    return aus


def protokoll_lesen(pfad):
    """strace's record (-ttt -xx): per call its time, name, first argument
    (a descriptor), the bytes of a write and its result."""
    aufrufe = []
    with open(pfad) as f:
        for zeile in f:
            m = re.match(r'(\d+\.\d+) (\w+)\((-?\d+)?(?:, "((?:\\x[0-9a-f]{2})*)")?', zeile)
            if not m or " = " not in zeile:
                continue
            ergebnis = zeile.rpartition(" = ")[2].split()[0]
            daten = bytes.fromhex(m.group(4).replace("\\x", "")) if m.group(4) else b""
            aufrufe.append((float(m.group(1)), m.group(2), int(m.group(3) or -1), daten,
                            int(ergebnis) if ergebnis.lstrip("-").isdigit() else -1))
    return aufrufe


FORTSCHRITT_ZEILE = re.compile(rb"\rpwdkrypt: (\d+) %, (\d+) MiB/s, noch (\d+):([0-5]\d) *")


def zahlen_pruefen(err, aufrufe, fall):
    """What is wrong with the progress lines, each held against what strace
    saw before it: the bytes read so far and the times of the calls. The
    program measures from a moment between the last call before its first
    line and that line, and draws a line after the read before it returned,
    which strace held for the delay it injected. Its clock is not strace's:
    a thousandth and a millisecond of slack."""
    bremse = int(re.search(r"delay_exit=(\d+)", fall.strace).group(1)) / 1e6
    getan = 0
    gelesen_um = vorher = None
    bilder = []  # (time, bytes read before, time of the read before, bytes)
    for t, name, fd, daten, ergebnis in aufrufe:
        if name == "write" and fd == 2:
            bilder.append((t, getan, gelesen_um, daten))
            continue
        if not bilder:
            vorher = t
        if name == "read" and fd != 2 and ergebnis > 0:
            getan += ergebnis
            gelesen_um = t
    gesamt = getan
    if b"".join(b[3] for b in bilder) != err:
        return ["auf dem Terminal %r statt der Schreibaufrufe" % err[:200]]
    if len(bilder) < 5 or vorher is None:
        return ["%d Schreibaufrufe auf dem Terminal, zu wenige" % len(bilder)]
    fehler = []
    if bilder[0][3] != b"\rpwdkrypt: 0 %":
        fehler.append("erste Zeile %r" % bilder[0][3])
    if not re.fullmatch(rb"\r *\r", bilder[-1][3]):
        fehler.append("am Ende %r statt geloescht" % bilder[-1][3])
    bild = bytearray()  # the terminal's line
    spalte = 0
    bezug = vorher  # the next line is due 0.1 s after this
    beginn = (vorher, bilder[0][0])  # the program's start of measuring lies between
    for i, (t, getan, gelesen_um, daten) in enumerate(bilder):
        for c in daten:
            if c == 13:
                spalte = 0
            else:
                bild[spalte:spalte + 1] = bytes([c])
                spalte += 1
        zu_sehen = bytes(bild).rstrip(b" ")
        if i == 0 or i == len(bilder) - 1:
            if i > 0 and (zu_sehen or spalte):
                fehler.append("nach dem Loeschen bleibt %r" % zu_sehen)
            continue
        m = FORTSCHRITT_ZEILE.fullmatch(daten)
        if not m:
            fehler.append("Zeile %d %r" % (i, daten))
            continue
        if zu_sehen != daten[1:].rstrip(b" "):
            fehler.append("Zeile %d: auf dem Terminal steht %r" % (i, zu_sehen))
        if t - bezug < 0.1 - 0.001:
            fehler.append("Zeile %d nach %.3f s" % (i, t - bezug))
        bezug = t
        prozent, rate, minuten, sekunden = (int(x) for x in m.groups())
        if prozent != getan * 100 // gesamt:
            fehler.append("Zeile %d: %d %% nach %d von %d Bytes" % (i, prozent, getan, gesamt))
        # Seconds since the start of measuring, at most and at least.
        lange = (t - beginn[0]) * 1.001 + 0.001
        kurz = max((gelesen_um + bremse - beginn[1]) * 0.999 - 0.001, 1e-6)
        if not getan * 1.0 / lange // MIB <= rate <= getan * 1.0 / kurz // MIB:
            fehler.append("Zeile %d: %d MiB/s nach %d Bytes in %.3f bis %.3f s"
                          % (i, rate, getan, kurz, lange))
        rest = (gesamt - getan) / getan
        if not (rest * kurz) // 1 <= 60 * minuten + sekunden <= (rest * lange) // 1:
            fehler.append("Zeile %d: noch %d:%02d nach %d Bytes in %.3f bis %.3f s"
                          % (i, minuten, sekunden, getan, kurz, lange))
    return fehler


@dataclasses.dataclass
class Stroeme:
    """The standard streams of a run, and what the test holds open for it."""
    stdin: object = subprocess.DEVNULL
    stdout: object = subprocess.PIPE
    stderr: object = subprocess.PIPE
    offen: list = dataclasses.field(default_factory=list)  # files to close after the run
    master: int = None  # the test's side of the pseudo-terminal
    slave: int = None
    vorher: object = None  # what the child does before its exec
    weiter: tuple = ()  # descriptors passed on: the password's pipe
    zufuehrer: object = None  # the thread that feeds that pipe
    freigabe: object = None  # set when the pipe may be fed


def stroeme_oeffnen(fall, ordner, wurzel):
    """Opens the standard streams, the password's pipe and the terminal of a
    case, and what the child must set up before its exec."""
    s = Stroeme()
    if fall.passwort_fd is not None:
        lesen, schreiben = os.pipe()
        stuecke = fall.passwort_fd if isinstance(fall.passwort_fd, tuple) else (fall.passwort_fd,)

        def zufuehren():
            # Piece by piece, each in a read of its own.
            s.freigabe.wait(120)
            for i, stueck in enumerate(stuecke):
                if i:
                    time.sleep(0.3)
                os.write(schreiben, stueck)
            os.close(schreiben)
        s.zufuehrer = threading.Thread(target=zufuehren)
        s.weiter = (lesen,)
        s.freigabe = threading.Event()
        if not fall.beim_warten:
            s.freigabe.set()
    if isinstance(fall.eingabe, str):
        s.stdin = open(os.path.join(ordner, fall.eingabe[1:]), "rb")
        s.offen.append(s.stdin)
    elif fall.eingabe is not None:
        s.stdin = subprocess.PIPE
    if fall.stdout_voll:
        s.stdout = open("/dev/full", "wb")
        s.offen.append(s.stdout)
    elif fall.stdout_datei:
        s.stdout = open(os.path.join(ordner, fall.stdout_datei), "ab")
        s.offen.append(s.stdout)
    if fall.terminal:
        s.master, s.slave = os.openpty()
        if fall.terminal == "fehler":
            s.stderr = s.slave
        else:
            s.vorher = terminal_kind(s.slave)
    if fall.dateigrenze:
        s.vorher = mit_grenze(fall.dateigrenze)
    if fall.unterbrechen:
        s.vorher = ohne_kern(s.vorher)
    if fall.offene_dateien:
        s.vorher = mit_dateien(fall.offene_dateien, s.vorher)
    if fall.adressraum:
        s.vorher = mit_adressraum(fall.adressraum, s.vorher)
    if fall.zu:
        s.vorher = geschlossen(fall.zu, s.vorher)
    if fall.tief:
        s.vorher = darin(wurzel, s.vorher)
    return s


def befehl_bauen(fall, programm, vor, ordner, s):
    """The command line and environment of a case, and the paths of the
    records that strace and the memory's measurement keep for it (None where
    they keep none)."""
    env = {k.encode(): v.encode() for k, v in os.environ.items()
           if not k.startswith("PWDKRYPT_")}
    for k, v in fall.env.items():
        env[k.encode()] = v
    befehl = [os.fsencode(a) for a in shlex.split(vor)]
    if fall.als_nobody:
        os.chmod(ordner, 0o755)
        befehl = [b"setpriv", b"--reuid=nobody", b"--regid=nogroup",
                  b"--clear-groups"] + befehl
    protokoll = None
    if fall.strace:
        # LeakSanitizer cannot work under strace.
        asan = env.get(b"ASAN_OPTIONS", b"")
        env[b"ASAN_OPTIONS"] = asan + (b":" if asan else b"") + b"detect_leaks=0"
        protokoll = os.path.join(ordner, ".strace") if fall.fortschritt_zahlen else os.devnull
        befehl = [b"strace", b"-qq", b"-o", protokoll.encode(), b"-e",
                  b"inject=" + fall.strace.encode()] + befehl
        if fall.strace_datei:
            pfad = os.path.realpath(os.path.join(ordner, fall.strace_datei))
            befehl[1:1] = [b"-P", os.fsencode(pfad)]
    args = list(fall.args)
    if s.weiter:
        args = [a.replace(b"{fd}", str(s.weiter[0]).encode()) for a in args]
    if fall.eingriff:
        env[b"LD_PRELOAD"] = os.fsencode(EINGRIFF)
        for k, v in fall.eingriff.items():
            env[k.encode()] = v.encode()
    faeden_log = None
    if fall.nur_lesbar:
        # Mounted in a namespace of the run's own, before it becomes nobody.
        befehl = [b"unshare", b"-m", b"--propagation", b"private", b"sh", b"-c",
                  b'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"',
                  os.fsencode(os.path.join(ordner, fall.nur_lesbar))] + befehl
    messung = None
    if fall.speicher:
        # The peak of the resident memory, by a parent of its own: a child
        # of this process would count the test's own memory as its.
        messung = ordner + ".speicher"
        befehl = [b"/usr/bin/time", b"-f", b"%M", b"-o", os.fsencode(messung)] + befehl
    if fall.faeden is not None:
        faeden_log = os.path.join(ordner, ".faeden")
        befehl = [b"strace", b"-f", b"-qq", b"-e", b"trace=clone,clone3", b"-o",
                  os.fsencode(faeden_log)] + befehl
    if fall.prozessoren:
        befehl = [b"taskset", b"-c", fall.prozessoren.encode()] + befehl
    befehl += [os.fsencode(programm)] + args
    if fall.fortschritt_zahlen:
        # The calls on the terminal too, with their times and bytes.
        befehl[1:1] = [b"-ttt", b"-xx", b"-s", b"128", b"-P", os.fsencode(os.ttyname(s.slave))]
    if fall.anhalten:
        befehl = [os.fsencode(sys.executable), b"-c", SCHALE.encode(),
                  b"ohne_sigcont" if fall.ohne_sigcont else b"mit_sigcont"] + befehl
    if fall.schale:
        befehl = [b"bash", b"-c", fall.schale.encode(), b"bash"] + befehl
    return befehl, env, protokoll, faeden_log, messung


def speicher_lesen(messung):
    """The peak of the resident memory in KiB that /usr/bin/time recorded,
    or None where nothing was measured."""
    if not messung:
        return None
    with open(messung) as f:
        spitze = int(f.read().split()[-1])
    os.remove(messung)
    return spitze


def speicher_pruefen(fall, spitze, programm, vor):
    """The case's memory against the same case with only its first k files:
    what each further file may add at the most."""
    if not fall.speicher or fall.speicher[1] is None:
        return []
    k, je_datei = fall.speicher
    if WINDOWS:
        # Wine keeps each argument again, in UTF-16 and in structures of its
        # own: 600 to 730 bytes a file there, still far below a file's
        # buffers held open (12 KiB and more).
        je_datei *= 4
    klein = dataclasses.replace(
        fall, args=fall.args[:len(fall.args) - len(fall.dateien) + k],
        dateien=dict(list(fall.dateien.items())[:k]), speicher=(k, None))
    wenige = beobachten(klein, programm, vor)["spitze"]
    zuwachs = (spitze - wenige) * 1024 / (len(fall.dateien) - k)
    if zuwachs > je_datei:
        return ["Speicher %d KiB mit %d Dateien, %d KiB mit %d: %.0f Bytes je Datei"
                % (spitze, len(fall.dateien), wenige, k, zuwachs)]
    return []


def attribute_pruefen(fall, ordner, vorher):
    """The extended attributes that each file named must have kept."""
    notizen = []
    for name, kept in fall.danach_attribute.items():
        jetzt = attribute_lesen(ordner, [name])[name]
        if jetzt != {a: vorher[name][a] for a in kept}:
            notizen.append("%s: Attribute %s statt %s" % (name, sorted(jetzt), sorted(kept)))
    return notizen


def auswerten(fall, ordner, protokoll, faeden_log, gelesen, err):
    """What the records of a finished run say against the case: what the
    reader of its FIFO got, the threads it started, its progress lines."""
    notizen = []
    if fall.rohr_leser and callable(fall.rohr_inhalt):
        try:
            fall.rohr_inhalt(b"".join(gelesen))
        except AssertionError as e:
            notizen.append("aus der Leitung: %r" % e)
    elif fall.rohr_leser and b"".join(gelesen) != fall.rohr_inhalt:
        notizen.append("aus der Leitung %d Bytes statt %d" % (
            len(b"".join(gelesen)), len(fall.rohr_inhalt)))
    if faeden_log:
        with open(faeden_log) as f:
            starts = sum(1 for z in f if re.search(r"\bclone3?\(", z) and "= -1" not in z)
        os.remove(faeden_log)
        if starts != fall.faeden:
            notizen.append("%d Faeden gestartet statt %d" % (starts, fall.faeden))
    if fall.fortschritt_zahlen:
        notizen += zahlen_pruefen(err or b"", protokoll_lesen(protokoll), fall)
        os.unlink(protokoll)
    return notizen


def beobachten(fall, programm, vor):
    """Runs one case and returns what it left: status, standard output,
    standard error and every file of its folder."""
    with tempfile.TemporaryDirectory(prefix="pwdkrypt-") as ordner:
        wurzel, kette = arbeitsordner(ordner, fall)
        anlegen(wurzel, fall)
        attribute_vorher = attribute_lesen(ordner, fall.danach_attribute)
        s = stroeme_oeffnen(fall, ordner, wurzel)
        befehl, env, protokoll, faeden_log, messung = befehl_bauen(fall, programm, vor, ordner, s)
        # The program's whole life lies after this, whenever this process
        # gets to run again once it has started it.
        gestartet = time.monotonic()
        p = subprocess.Popen(befehl, cwd=ordner, env=env, stdin=s.stdin, stdout=s.stdout,
                             stderr=s.stderr, preexec_fn=s.vorher,
                             start_new_session=fall.terminal != "frage", pass_fds=s.weiter)
        for fd in s.weiter:
            os.close(fd)
        if s.zufuehrer:
            s.zufuehrer.start()
        notizen = []
        if fall.beim_warten:
            # Once the program waits for its password: every look taken.
            if not wartet_im_aufruf(programm_pid(p, programm), ("read",), s.weiter[0]):
                notizen.append("kein Warten auf das Passwort gesehen")
            waehrenddessen(fall.beim_warten, ordner, {}, programm, vor, notizen)
            s.freigabe.set()
        leser = None
        gelesen = []
        if fall.rohr_leser:
            leser = threading.Thread(target=rohr_lesen,
                                     args=(os.path.join(ordner, fall.rohr_leser), p, gelesen))
            leser.start()
        try:
            if fall.waehrenddessen:
                # A large file while its first MiB is written, else when whole
                # (a new one as soon as its temporary file is there).
                datei = fall.dateien.get(schritte(fall)[0][1], b"")
                if not warten_auf_wachstum(ordner, MIB if isinstance(datei, Gross) else len(datei),
                                           p):
                    notizen.append("keine wachsende Zwischendatei gesehen")
                for schritt in schritte(fall):
                    if schritt[0] == "im_aufruf":
                        if not wartet_im_aufruf(programm_pid(p, programm), schritt[1]):
                            notizen.append("nie in %s gesehen" % "/".join(schritt[1]))
                        continue
                    waehrenddessen(schritt, ordner, env, programm, vor, notizen)
                out, err = p.communicate(timeout=120)
            else:
                out, err = lenken(fall, p, ordner, s.master, notizen, gelesen, gestartet)
        finally:
            for f in s.offen:
                f.close()
            if s.slave is not None:
                os.close(s.slave)
        if s.master is not None:
            os.close(s.master)
        if s.zufuehrer:
            s.zufuehrer.join()
        if leser:
            leser.join()
        notizen += auswerten(fall, ordner, protokoll, faeden_log, gelesen, err)
        spitze = speicher_lesen(messung)
        notizen += speicher_pruefen(fall, spitze, programm, vor)
        notizen += attribute_pruefen(fall, ordner, attribute_vorher)
        dateien, besitz = inhalt_lesen(ordner)
        os.close(wurzel)
        if kette:
            dateien, besitz = ohne_kette(dateien, kette), ohne_kette(besitz, kette)
        return {"status": p.returncode, "stdout": out or b"", "stderr": err or b"",
                "dateien": dateien, "besitz": besitz, "notizen": notizen, "spitze": spitze}


def lenken(fall, p, ordner, master, notizen, gelesen, gestartet):
    """Feeds, answers or interrupts the running program; its stdout and
    stderr. `gelesen` fills with what a reader of a FIFO of the folder got;
    `gestartet` is the clock's time just before the program was started."""
    if fall.terminal == "frage":
        gesehen = lesen_bis(master, b"Passwort: ")
        if not gesehen.endswith(b"Passwort: "):
            notizen.append("keine Frage am Terminal: %r" % gesehen)
        if echo_an(master):
            notizen.append("Echo an, waehrend nach dem Passwort gefragt wird")
        if fall.anhalten:
            os.write(master, b"\x1a")  # Ctrl+Z
            gesehen = lesen_bis(master, b"[fortgesetzt]")
            if not gesehen.endswith(b"[fortgesetzt]"):
                notizen.append("kein Halt und kein Fortsetzen gesehen")
            elif b"[angehalten, Echo an]" not in gesehen:
                notizen.append("Echo aus, waehrend das Programm angehalten ist: %r" % gesehen)
            ende = time.monotonic() + 10
            while echo_an(master) and time.monotonic() < ende:
                time.sleep(0.01)
            if echo_an(master):
                notizen.append("Echo nach dem Fortsetzen noch an")
        if isinstance(fall.antwort, tuple):
            os.write(master, fall.antwort[0])
            gesehen = lesen_bis(master, b"Passwort wiederholen: ")
            if not gesehen.endswith(b"Passwort wiederholen: "):
                notizen.append("keine zweite Frage am Terminal: %r" % gesehen)
            if echo_an(master):
                notizen.append("Echo an, waehrend die Wiederholung gefragt wird")
            os.write(master, fall.antwort[1])
        elif fall.antwort is not None:
            os.write(master, fall.antwort)
        else:
            p.send_signal(signal.SIGTERM)
        if fall.unterbrechen is not None:
            # After the answer: part of the input, and the signal once the
            # reader of the FIFO has `menge` bytes, while the rest is awaited.
            sig, menge = fall.unterbrechen
            p.stdin.write(fall.eingabe[: 2 * menge])
            p.stdin.flush()
            ende = time.monotonic() + 60
            while sum(map(len, gelesen)) < menge and time.monotonic() < ende:
                time.sleep(0.001)
            p.send_signal(sig)
        out, err = p.communicate(timeout=120)
        if not echo_an(master):
            notizen.append("Echo nach dem Lauf nicht wiederhergestellt")
        antworten = fall.antwort if isinstance(fall.antwort, tuple) else (fall.antwort or b"",)
        nachher = lesen_bis(master, b"\0", frist=0.2)
        if any(a.strip() and a.strip() in nachher for a in antworten):
            notizen.append("Passwort auf dem Terminal zu sehen")
        if fall.terminal_danach is not None and nachher != fall.terminal_danach:
            notizen.append("auf dem Terminal nach der Frage %r statt %r"
                           % (nachher, fall.terminal_danach))
        return out, err
    if fall.terminal == "fehler":
        out, _ = p.communicate(timeout=300)
        dauer = time.monotonic() - gestartet
        err = lesen_bis(master, b"\0", frist=0.5)
        bilder = err.count(b"\rpwdkrypt: ")
        if bilder > 1 + 10 * dauer and "PWD_UHR" not in fall.eingriff:
            notizen.append("%d Fortschrittszeilen in %.2f s" % (bilder, dauer))
        return out, err
    if isinstance(fall.eingabe, Strom):
        def zufuehren():
            try:
                for stueck in fall.eingabe.stuecke():
                    p.stdin.write(stueck)
            except BrokenPipeError:
                pass
            finally:
                try:
                    p.stdin.close()
                except BrokenPipeError:
                    pass
        t = threading.Thread(target=zufuehren)
        t.start()
        out, err = p.stdout.read(), p.stderr.read()
        p.wait(timeout=300)
        t.join()
        return out, err
    if fall.unterbrechen is None:
        try:
            return p.communicate(input=fall.eingabe if isinstance(fall.eingabe, bytes) else None,
                                 timeout=fall.frist)
        except subprocess.TimeoutExpired:
            p.kill()
            notizen.append("nach %d s nicht zu Ende" % fall.frist)
            return p.communicate()
    sig, menge = fall.unterbrechen
    if sig == "zu":
        # The reader takes a little and goes away.
        p.stdout.read(menge)
        p.stdout.close()
        err = p.stderr.read()
        p.wait(timeout=120)
        return b"", err
    if isinstance(fall.eingabe, bytes):
        p.stdin.write(fall.eingabe[: 2 * menge])
        p.stdin.flush()
    if not warten_auf_wachstum(ordner, menge, p):
        notizen.append("keine wachsende Zwischendatei gesehen")
    if fall.strace:
        # strace holds such signals back from itself: the program, in the
        # same process group, gets it.
        os.killpg(p.pid, sig)
    else:
        p.send_signal(sig)
    out, err = p.communicate(timeout=120)
    return out, err


def erwartete_dateien(fall):
    danach = fall.dateien if fall.danach is None else fall.danach
    erwartet = {}
    for name, inhalt in danach.items():
        if inhalt in (VERZEICHNIS, FIFO, SOCKEL):
            erwartet[name] = inhalt
        elif isinstance(inhalt, tuple) and inhalt[0] == "weich":
            erwartet[name] = "weich"
        elif isinstance(inhalt, tuple):
            erwartet[name] = danach[inhalt[1]]
        elif isinstance(inhalt, Gross):
            erwartet[name] = inhalt.digest()
        else:
            erwartet[name] = inhalt
    return erwartet


def pruefen(fall, b, version, windows=False):
    """What differs between an observed run and the case's expectations."""
    fehler = list(b["notizen"])
    if b["status"] != fall.status:
        fehler.append("Status %d statt %d" % (b["status"], fall.status))
    for kanal in ("stdout", "stderr"):
        erwartet = getattr(fall, kanal)
        if erwartet is VERSION:
            erwartet = b"pwdkrypt %s\n" % version.encode()
        if windows and isinstance(erwartet, bytes) and (kanal == "stderr" or fall.stdout is VERSION):
            # Diagnostics, help and version end their lines as the system does.
            erwartet = erwartet.replace(b"\n", b"\r\n")
        if callable(erwartet):
            try:
                erwartet(b[kanal])
            except AssertionError as e:
                fehler.append("%s: %r" % (kanal, e))
        elif b[kanal] != erwartet:
            fehler.append("%s %r\n  statt %r" % (kanal, b[kanal][:200], erwartet[:200]))
    erwartet = erwartete_dateien(fall)
    for name in sorted(set(erwartet) | set(b["dateien"])):
        if name not in b["dateien"]:
            fehler.append("%s fehlt" % name)
            continue
        if name not in erwartet:
            fehler.append("weitere Datei %s" % name)
            continue
        inhalt, modus = b["dateien"][name]
        if inhalt == "weich":
            inhalt = "weich"  # a link: only that it is one
        if callable(erwartet[name]):
            try:
                erwartet[name](inhalt)
            except AssertionError as e:
                fehler.append("%s: %r" % (name, e))
        elif isinstance(erwartet[name], str) and isinstance(inhalt, bytes):
            inhalt = "%d Bytes, sha256 %s" % (len(inhalt), hashlib.sha256(inhalt).hexdigest())
        if not callable(erwartet[name]) and inhalt != erwartet[name]:
            zeige = (lambda x: x if isinstance(x, str) else "%d Bytes" % len(x))
            fehler.append("%s: %s statt %s" % (name, zeige(inhalt), zeige(erwartet[name])))
        if not windows and name in fall.danach_rechte and modus != fall.danach_rechte[name]:
            fehler.append("%s: Rechte %o statt %o" % (name, modus, fall.danach_rechte[name]))
        if name in fall.danach_besitzer and b["besitz"].get(name) != fall.danach_besitzer[name]:
            fehler.append("%s gehoert %s statt %s" % (name, b["besitz"].get(name),
                                                        fall.danach_besitzer[name]))
    return fehler


def vergleichen(fall, a, b):
    """Where two runs of the same case differ (output that a case only checks,
    such as the progress line with its rates, may differ; a Windows program
    ends the lines of its messages and of its version in CR LF)."""
    if WINDOWS:
        a = dict(a, stderr=a["stderr"].replace(b"\r\n", b"\n"))
        if fall.stdout is VERSION:
            a["stdout"] = a["stdout"].replace(b"\r\n", b"\n")
    return ["%s weicht ab" % k for k in ("status", "stdout", "stderr")
            if a[k] != b[k] and not callable(getattr(fall, k))] + \
           ["Datei %s weicht ab" % n for n in sorted(set(a["dateien"]) | set(b["dateien"]))
            if a["dateien"].get(n, (None,))[0] != b["dateien"].get(n, (None,))[0]]


def main(faelle_alle):
    # A shell without job control starts a command in the background with
    # SIGINT and SIGQUIT ignored, and the programs under test would inherit
    # that: their cases of those signals need the default.
    for s in (signal.SIGINT, signal.SIGQUIT):
        if signal.getsignal(s) == signal.SIG_IGN:
            signal.signal(s, signal.SIG_DFL)
    p = argparse.ArgumentParser()
    p.add_argument("--programm", required=True)
    p.add_argument("--version", required=True)
    p.add_argument("--vor", default="")
    p.add_argument("--windows", action="store_true")
    p.add_argument("--vergleich", metavar="PROGRAMM",
                   help="jeden Fall auch mit diesem Programm laufen lassen und "
                        "Byte fuer Byte vergleichen")
    p.add_argument("--fall", action="append", help="nur diese Faelle")
    p.add_argument("--unter", default="",
                   help="was das Programm sonst umgibt, etwa tsan fuer ThreadSanitizer")
    p.add_argument("--eingriff", default="",
                   help="die vorgeladene Bibliothek, die Fehler in Systemaufrufe legt")
    o = p.parse_args()
    global WINDOWS, EINGRIFF
    WINDOWS = o.windows
    EINGRIFF = os.path.abspath(o.eingriff) if o.eingriff else ""
    o.programm = os.path.abspath(o.programm)
    print("PWD_SEED=%d" % SAAT)
    if o.vergleich:
        o.vergleich = os.path.abspath(o.vergleich)
        if not os.path.exists(o.vergleich):
            print("ausgelassen: %s fehlt, erst bauen" % o.vergleich)
            return 77
    ohne_nobody = nobody_geht(o.programm, o.vor) if not o.windows else ""
    ohne_einhaengen = nur_lesbar_geht() if os.geteuid() == 0 else "nur root haengt ein"
    ohne_attribute = attribute_gehen(False)
    ohne_faehigkeit = attribute_gehen(True)
    strace_geht = shutil.which("strace") is not None and subprocess.run(
        ["strace", "-qq", "-o", os.devnull, "-e", "inject=getpid:retval=1", "true"],
        capture_output=True).returncode == 0

    def ein_fall(f):
        b = beobachten(f, o.programm, o.vor)
        fehler = pruefen(f, b, o.version, o.windows)
        # What holds on Windows alone the native build does otherwise.
        if o.vergleich and not f.nur_windows:
            fehler += vergleichen(f, b, beobachten(f, o.vergleich, ""))
        return fehler

    faelle = [f for f in faelle_alle if not o.fall or f.name in o.fall]
    def auslassen(f):
        if o.windows and f.nur_posix:
            return f.nur_posix
        if not o.windows and f.nur_windows:
            return f.nur_windows
        if f.strace and o.vor:
            return "strace zaehlt die Aufrufe des Programms, nicht die von --vor"
        if f.strace and not strace_geht:
            return "strace fehlt oder darf hier nicht verfolgen"
        if f.eingriff and not EINGRIFF:
            return "ohne die vorgeladene Bibliothek der Eingriffe (Windows, Kreuzbau, Sanitizer)"
        if (f.faeden is not None or f.prozessoren) and (o.vor or not strace_geht
                                                       or not shutil.which("taskset")):
            return "strace und taskset zaehlen die Faeden des Programms, nicht die von --vor"
        if f.besitzer and os.geteuid() != 0:
            return "nur root kann einer Datei einen anderen Besitzer geben"
        if f.speicher and not os.path.exists("/usr/bin/time"):
            return "/usr/bin/time fehlt (Paket time)"
        if f.nur_lesbar and ohne_einhaengen:
            return ohne_einhaengen
        if (f.attribute or f.danach_attribute) and ohne_attribute:
            return ohne_attribute
        if FAEHIGKEIT in str(f.attribute) and ohne_faehigkeit:
            return ohne_faehigkeit
        for emulator, grund in f.nicht_unter.items():
            if emulator in o.vor or emulator == o.unter:
                return grund
        return ohne_nobody if f.als_nobody else ""

    return tabelle.ausfuehren(faelle, ein_fall, auslassen)
