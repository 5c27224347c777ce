# SPDX-License-Identifier: MIT
"""Where a program under test stands: its own process beside strace, and
whether it is in a given system call (blocked there, or held there by
strace), as /proc shows it. The end-to-end tests wait so for the moment
they act in."""

import os
import time

# The numbers of the system calls that the tests wait for, by the machine
# of the process's executable (ELF e_machine), as /proc/PID/syscall shows
# them: a 32-bit x86 program on a 64-bit kernel has the numbers of i386, and
# under an emulator the executable is the emulator, with the host's.
AUFRUFE = {62: {"read": 0, "rename": 82, "renameat2": 316},
           183: {"read": 63, "renameat2": 276},
           3: {"read": 3, "rename": 38, "renameat2": 353}}


def maschine(pid):
    """The ELF machine of the process's executable, or None."""
    try:
        with open("/proc/%d/exe" % pid, "rb") as f:
            kopf = f.read(20)
    except OSError:
        return None
    if len(kopf) < 20 or kopf[:4] != b"\x7fELF":
        return None
    return int.from_bytes(kopf[18:20], "little" if kopf[5] == 1 else "big")


def programm_pid(p, programm):
    """The pid of the program itself: that of the child that p started where
    p is strace (which forks others first, to learn what the kernel can),
    else p's own (the program, or an emulator or setpriv that becomes it)."""
    try:
        if not os.path.basename(os.readlink("/proc/%d/exe" % p.pid)).startswith("strace"):
            return p.pid
    except OSError:
        return p.pid
    ende = time.monotonic() + 10
    while time.monotonic() < ende:
        try:
            with open("/proc/%d/task/%d/children" % (p.pid, p.pid)) as f:
                kinder = [int(k) for k in f.read().split()]
        except OSError:
            return p.pid
        for k in kinder:
            try:
                if os.readlink("/proc/%d/exe" % k) == os.path.realpath(programm):
                    return k
            except OSError:
                pass
        time.sleep(0.002)
    return p.pid


def wartet_im_aufruf(pid, namen, fd=None, frist=30):
    """Waits until the process is in one of the system calls `namen` (with
    `fd` its first argument, if given): blocked there, or held there by
    strace. False when that was not seen within `frist` seconds (where /proc
    or the table does not tell, a second is taken). The machine is read anew
    at each look: a process that starts as setpriv or a shell becomes the
    program only at its exec."""
    ende = time.monotonic() + frist
    while time.monotonic() < ende:
        m = maschine(pid)
        if m is None:  # between fork and exec, or already gone
            time.sleep(0.002)
            continue
        tabelle_ = AUFRUFE.get(m, {})
        nummern = {str(tabelle_[n]) for n in namen if n in tabelle_}
        try:
            with open("/proc/%d/syscall" % pid) as f:
                teile = f.read().split()
        except OSError:
            teile = []
        if not nummern or not teile:
            time.sleep(1)
            return True
        if len(teile) > 1 and teile[0] in nummern and (fd is None or int(teile[1], 16) == fd):
            return True
        time.sleep(0.002)
    return False
