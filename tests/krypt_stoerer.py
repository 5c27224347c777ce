# SPDX-License-Identifier: MIT
"""A second actor against pwdkrypt: tries to make it lose data.

Each round lays out a folder of small files, runs pwdkrypt as nobody with
-i over some of them or with -o onto one, under strace (which records
every open, rename and removal and may delay a system call), and meanwhile
does one thing to a file of the run: while the run waits for its password
(which arrives late through --passwort-fd) or at a random moment after it,
it renames another file over it, puts a link to a decoy or to /dev/null,
a FIFO, a folder or a hard link of a decoy in its place, appends to it,
cuts it, changes its rights, or starts a second pwdkrypt over a list that
overlaps. Afterwards it checks the promise:

- every file of the run is as the actor left it, or changed exactly once
  (by the run, before the actor came, or by one of two runs);
- a file the run did not change is named on standard error, and the exit
  status is 1; with nothing left it is 0;
- no other file changed (the decoys, the spare file, the input of -o), the
  run opened nothing for writing but its temporary files and the output it
  was given, and renamed and removed nothing else;
- no temporary file is left; no run took longer than its deadline or spent
  its time on the processor.

    krypt_stoerer.py --programm PWDKRYPT [--seed S] [--runden N | --sekunden T]
                     [--arbeiter K] [--plan JSON]

Each round's schedule comes from the seed and its number alone; the seed is
printed, --seed replays it, and a round that breaks the promise prints its
schedule, which --plan replays. Every schedule that once broke it stays in
FAELLE and runs first. Exit 0, 1 when a round failed, 77 when the checker
cannot run here (no strace, not root).
"""

import argparse
import atexit
import concurrent.futures
import json
import os
import pwd as benutzer
import random
import re
import resource
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import referenz as ref  # noqa: E402
from aufrufe import programm_pid, wartet_im_aufruf  # noqa: E402

PASSWORT = b"tulpen"
NEU = b"NEU"
FRIST = 30  # seconds a run may take
RECHENZEIT = 10  # seconds of processor time a round's runs may spend
AKTIONEN = ("ersetzen", "verweis_koeder", "verweis_null", "fifo", "ordner", "hart", "anhaengen",
            "kuerzen", "rechte", "zweiter", "nichts")
# Delays strace lays on the run's calls, to widen the moments the actor may
# meet, the rename's entry among them. Not the calls between the last
# check of a file and the swap of the rename (a status query, a close): a
# change there by a writer that takes no lock, to a file the swap then
# takes away, is what no lock can keep (the manual page says so).
VERZOEGERUNGEN = ("read:delay_exit", "write:delay_enter", "fsync:delay_enter",
                  "openat:delay_exit", "flock:delay_exit", "fchmod:delay_exit",
                  "fchown:delay_exit", "rename:delay_exit", "renameat2:delay_enter",
                  "renameat2:delay_exit")
VERFOLGT = "openat,open,creat,rename,renameat,renameat2,unlink,unlinkat,link,linkat"

# Schedules that once broke the promise, kept as cases: each runs first.
FAELLE = [
    # A link to a decoy renamed over the target between the last check and
    # the rename, which replaced the link (with -i, and with -o): the
    # rename now swaps and takes only the file first seen.
    {"saat": 3254722009, "laengen": [1154, 2670, 130, 63], "modus": "i", "wann": "lauf",
     "warten_ms": 120, "strace": "fsync:delay_enter=116000:when=1+", "liste": ["f3"],
     "aktion": "verweis_koeder", "ziel": "f3", "kuerzen_auf": 41},
    {"saat": 2423422860, "laengen": [2319, 653, 1063], "modus": "o", "wann": "lauf",
     "warten_ms": 2, "strace": "write:delay_enter=24000:when=4+", "liste": ["f1", "f2"],
     "aktion": "verweis_koeder", "ziel": "f2", "kuerzen_auf": 2},
]


def plan_machen(rng):
    """A round's schedule, from its random generator alone."""
    n = rng.randint(2, 4)
    plan = {"saat": rng.randrange(1 << 32), "laengen": [rng.randint(0, 3000) for _ in range(n)],
            "modus": rng.choice(("i", "o")), "wann": rng.choice(("frage", "lauf")),
            "warten_ms": rng.randint(0, 400), "strace": ""}
    namen = ["f%d" % k for k in range(n)]
    if plan["modus"] == "i":
        plan["liste"] = rng.sample(namen, rng.randint(1, n))
        aktionen = AKTIONEN
    else:
        plan["liste"] = rng.sample(namen, 2)  # input, output
        aktionen = tuple(a for a in AKTIONEN if a != "zweiter")
    plan["aktion"] = rng.choice(aktionen)
    plan["ziel"] = rng.choice(plan["liste"] if plan["modus"] == "i" else plan["liste"][1:])
    plan["kuerzen_auf"] = rng.randint(0, 50)
    if plan["aktion"] == "zweiter":
        andere = [x for x in namen if x != plan["ziel"]]
        plan["zweite_liste"] = [plan["ziel"]] + rng.sample(andere, rng.randint(0, len(andere)))
        rng.shuffle(plan["zweite_liste"])
    if rng.random() < 0.7:
        art = rng.choice(VERZOEGERUNGEN)
        plan["strace"] = "%s=%d:when=%d+" % (art, rng.randint(20, 250) * 1000, rng.randint(1, 6))
    return plan


def inhalt(plan, k):
    return random.Random("%d:%d" % (plan["saat"], k)).randbytes(plan["laengen"][k])


def anlegen(ordner, plan):
    """The run's files f0.., the spare file x, the decoys k0 (beside them)
    and ../aussen (outside), all nobody's, all writable by nobody."""
    niemand = benutzer.getpwnam("nobody")
    os.chmod(os.path.dirname(ordner), 0o755)
    os.mkdir(ordner)
    os.chmod(ordner, 0o777)
    dateien = {"f%d" % k: inhalt(plan, k) for k in range(len(plan["laengen"]))}
    dateien.update({"x": b"ersatz\n" * 3, "k0": b"koeder\n", "../aussen": b"aussen\n"})
    for name, daten in dateien.items():
        pfad = os.path.join(ordner, name)
        with open(pfad, "wb") as f:
            f.write(daten)
        os.chmod(pfad, 0o666)
        os.chown(pfad, niemand.pw_uid, niemand.pw_gid)
    return dateien


def handeln(ordner, plan):
    """The actor's one deed on the file of the plan."""
    art, pfad = plan["aktion"], os.path.join(ordner, plan["ziel"])
    neu = pfad + ".neu"
    if art == "ersetzen":
        os.rename(os.path.join(ordner, "x"), pfad)
    elif art in ("verweis_koeder", "verweis_null", "fifo", "hart"):
        if art == "verweis_koeder":
            os.symlink("../aussen" if plan["saat"] % 2 else "k0", neu)
        elif art == "verweis_null":
            os.symlink("/dev/null", neu)
        elif art == "fifo":
            os.mkfifo(neu)
        else:
            os.link(os.path.join(ordner, "k0"), neu)
        os.rename(neu, pfad)
    elif art == "ordner":
        os.remove(pfad)
        os.mkdir(pfad)
    elif art == "anhaengen":
        with open(pfad, "ab") as f:
            f.write(NEU)
    elif art == "kuerzen":
        os.truncate(pfad, min(plan["kuerzen_auf"], os.path.getsize(pfad)))
    elif art == "rechte":
        os.chmod(pfad, 0o600)


def starten(programm, ordner, args, spur, einspritzen):
    """pwdkrypt under strace as nobody, its password's pipe, and the pid of
    the program itself."""
    lesen, schreiben = os.pipe()
    verfolgt = VERFOLGT
    befehl = ["strace", "-f", "-qq", "-o", spur, "-u", "nobody"]
    if einspritzen:
        verfolgt += "," + einspritzen.split(":")[0]
        befehl += ["-e", "inject=" + einspritzen]
    befehl += ["-e", "trace=" + verfolgt, programm] + args + ["--passwort-fd", str(lesen)]
    p = subprocess.Popen(befehl, cwd=ordner, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, pass_fds=(lesen,))
    os.close(lesen)
    return p, schreiben, lesen


def spur_lesen(pfad, ordner):
    """What strace saw: the paths opened for writing, the renames that
    succeeded and were not swapped back (source, target) and the paths
    removed, each made absolute."""
    def voll(p):
        return os.path.normpath(os.path.join(ordner, p.encode().decode("unicode_escape")))
    offen, umbenannt, entfernt = [], [], []
    tausch = {}  # a pair swapped (RENAME_EXCHANGE), until it is swapped back
    with open(pfad) as f:
        for zeile in f:
            m = re.search(r'\b(openat|open|creat)\((?:AT_FDCWD, )?"([^"]*)", ([A-Z_|]+)', zeile)
            if m and re.search(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC", m.group(3)) or \
                    m and m.group(1) == "creat":
                offen.append(voll(m.group(2)))
                continue
            m = re.search(r'\brename(?:at2?)?\((?:AT_FDCWD, )?"([^"]*)", (?:AT_FDCWD, )?"([^"]*)"'
                          r'(.*)\) = 0', zeile)
            if m:
                paar = (voll(m.group(1)), voll(m.group(2)))
                if "RENAME_EXCHANGE" in m.group(3) and tausch.pop(paar, False):
                    umbenannt.remove(paar)  # swapped back: nothing changed
                    continue
                tausch[paar] = "RENAME_EXCHANGE" in m.group(3)
                umbenannt.append(paar)
                continue
            m = re.search(r'\bunlink(?:at)?\((?:AT_FDCWD, )?"([^"]*)"', zeile)
            if m:
                entfernt.append(voll(m.group(1)))
    return offen, umbenannt, entfernt


def eintrag(pfad):
    """A file as the check compares it: a link with its target, a FIFO, a
    folder, or a regular file's bytes."""
    st = os.lstat(pfad)
    if stat.S_ISLNK(st.st_mode):
        return ("verweis", os.readlink(pfad))
    if stat.S_ISFIFO(st.st_mode):
        return ("fifo",)
    if stat.S_ISDIR(st.st_mode):
        return ("ordner",)
    with open(pfad, "rb") as f:
        return f.read()


def nach_aktion(plan, vorher, dateien):
    """What the actor's deed makes of a file of content `vorher`."""
    art = plan["aktion"]
    return {"ersetzen": dateien["x"],
            "verweis_koeder": ("verweis", "../aussen" if plan["saat"] % 2 else "k0"),
            "verweis_null": ("verweis", "/dev/null"), "fifo": ("fifo",), "ordner": ("ordner",),
            "hart": dateien["k0"], "anhaengen": vorher + NEU,
            "kuerzen": vorher[:min(plan["kuerzen_auf"], len(vorher))]}.get(art, vorher)


def runde(programm, plan):
    """Runs one round; the broken promises it saw (empty when none)."""
    fehler = []
    with tempfile.TemporaryDirectory(prefix="pwdkrypt-stoerer-") as wurzel:
        ordner = os.path.join(wurzel, "w")
        dateien = anlegen(ordner, plan)
        if plan["modus"] == "i":
            args, ziele = ["-qi"] + plan["liste"], list(plan["liste"])
        else:
            args, ziele = ["-q", "-o", plan["liste"][1], plan["liste"][0]], [plan["liste"][1]]
        cpu = resource.getrusage(resource.RUSAGE_CHILDREN)
        beginn = time.monotonic()
        laeufe = [starten(programm, ordner, args, os.path.join(wurzel, "spur0"), plan["strace"])]
        if plan["aktion"] == "zweiter":
            laeufe.append(starten(programm, ordner, ["-qi"] + plan["zweite_liste"],
                                  os.path.join(wurzel, "spur1"), ""))
        kinder = []
        for p, _, fd in laeufe:
            k = programm_pid(p, programm)
            kinder.append(k)
            if k == p.pid or not wartet_im_aufruf(k, ("read",), fd, FRIST):
                fehler.append("kein Warten auf das Passwort gesehen")
        handeln_vorher = plan["wann"] == "frage" and plan["aktion"] != "zweiter"
        if handeln_vorher:
            handeln(ordner, plan)
        for i, (_, schreiben, _) in enumerate(laeufe):
            # A run that ended before it read its password is a failure of
            # the round, told with its schedule like any other.
            try:
                os.write(schreiben, PASSWORT + b"\n")
            except BrokenPipeError:
                fehler.append("Lauf %d endete, bevor er sein Passwort las" % i)
            os.close(schreiben)
        if not handeln_vorher:
            time.sleep(plan["warten_ms"] / 1000)
            handeln(ordner, plan)
        ergebnisse = []
        for (p, _, _), k in zip(laeufe, kinder):
            try:
                out, err = p.communicate(timeout=max(1, FRIST - (time.monotonic() - beginn)))
            except subprocess.TimeoutExpired:
                # The program first: strace, killed, would leave it hanging.
                if k != p.pid:
                    os.kill(k, 9)
                p.kill()
                out, err = p.communicate()
                fehler.append("Lauf nach %d s nicht zu Ende" % FRIST)
            ergebnisse.append((p.returncode, out, err.decode(errors="replace")))
        nachher = resource.getrusage(resource.RUSAGE_CHILDREN)
        rechenzeit = (nachher.ru_utime - cpu.ru_utime) + (nachher.ru_stime - cpu.ru_stime)
        if rechenzeit > RECHENZEIT:
            fehler.append("%.1f s Rechenzeit: der Lauf dreht sich" % rechenzeit)
        fehler += pruefen(plan, ordner, dateien, ziele, ergebnisse,
                          [spur_lesen(os.path.join(wurzel, "spur%d" % i), ordner)
                           for i in range(len(laeufe))])
    return fehler


def pruefen(plan, ordner, dateien, ziele, ergebnisse, spuren):
    """The promise, held against the folder, the messages and the traces."""
    fehler = []
    alle_ziele = set(ziele) | set(plan.get("zweite_liste", ()))
    erlaubt = {os.path.join(ordner, z) for z in alle_ziele}
    fehler_text = "".join(e[2] for e in ergebnisse)
    ausgabe = {os.path.join(ordner, plan["liste"][1])} if plan["modus"] == "o" else set()
    for i, (offen, umbenannt, entfernt) in enumerate(spuren):
        for pfad in offen:
            zwischen = ".pwdkrypt-" in pfad and os.path.dirname(pfad) == ordner
            if not zwischen and pfad not in ausgabe:
                fehler.append("Lauf %d oeffnet %s zum Schreiben" % (i, pfad))
        for von, nach in umbenannt:
            if ".pwdkrypt-" not in von or nach not in erlaubt:
                fehler.append("Lauf %d benennt %s in %s um" % (i, von, nach))
        for pfad in entfernt:
            if ".pwdkrypt-" not in pfad:
                fehler.append("Lauf %d entfernt %s" % (i, pfad))
    geaendert = {}
    for _, umbenannt, _ in spuren:
        for _, nach in umbenannt:
            name = os.path.relpath(nach, ordner)
            geaendert[name] = geaendert.get(name, 0) + 1
    links = 0
    for name in sorted(alle_ziele):
        pfad = os.path.join(ordner, name)
        vorher = dateien[name]
        jetzt = eintrag(pfad)
        mal = geaendert.get(name, 0)
        if plan["modus"] == "o":
            # The output becomes the cipher text of the input.
            neu = ref.chiffrat_bytes(PASSWORT, dateien[plan["liste"][0]])
        else:
            neu = ref.chiffrat_bytes(PASSWORT, vorher)
        getan = name == plan["ziel"] and plan["aktion"] not in ("zweiter", "nichts")
        gelassen = nach_aktion(plan, vorher, dateien) if getan else vorher
        veraendert = nach_aktion(plan, neu, dateien) if getan else neu
        if mal > 1:
            fehler.append("%s %d-mal ersetzt" % (name, mal))
        elif mal == 1 and jetzt != veraendert:
            fehler.append("%s ersetzt, aber nicht wie erwartet: %r" % (name, zeigen(jetzt)))
        elif mal == 0:
            links += 1
            if jetzt != gelassen:
                fehler.append("%s nicht ersetzt, aber veraendert: %r" % (name, zeigen(jetzt)))
            if "'%s'" % name not in fehler_text:
                fehler.append("%s bleibt, ohne dass eine Meldung es sagt" % name)
    status = {e[0] for e in ergebnisse}
    if plan["aktion"] != "zweiter" and status != {1 if links else 0}:
        fehler.append("Status %s bei %d gelassenen Dateien" % (sorted(status), links))
    if plan["aktion"] == "zweiter" and not status <= {0, 1}:
        fehler.append("Status %s" % sorted(status))
    # Nothing else changed, nothing left behind.
    andere = {n: d for n, d in dateien.items() if n not in alle_ziele}
    if plan["aktion"] == "ersetzen" and plan["ziel"] in alle_ziele:
        andere.pop("x")
    for name, daten in andere.items():
        pfad = os.path.join(ordner, name)
        if not os.path.lexists(pfad) or eintrag(pfad) != daten:
            fehler.append("%s, an dem der Lauf nichts tun durfte, ist veraendert" % name)
    for name in os.listdir(ordner):
        if ".pwdkrypt-" in name:
            fehler.append("Zwischendatei %s bleibt" % name)
    if fehler:
        fehler.append("Meldungen: %r" % fehler_text)
    return fehler


def zeigen(eintrag_):
    return eintrag_ if isinstance(eintrag_, tuple) else "%d Bytes" % len(eintrag_)


def kopie_fuer_alle(programm):
    """A copy of the program that anyone may run, in a folder of its own under
    the system's temporary folder, removed at the end; with the libraries of
    its build beside it (the shared library's build), found there through
    LD_LIBRARY_PATH, which goes before the program's RUNPATH."""
    ordner = tempfile.mkdtemp(prefix="pwdkrypt-kopie-")
    atexit.register(shutil.rmtree, ordner, True)
    os.chmod(ordner, 0o755)
    bau = os.path.dirname(os.path.realpath(programm)) + os.sep
    ldd = subprocess.run(["ldd", programm], capture_output=True, text=True).stdout
    bibliotheken = re.findall(r"^\s*(\S+) => (%s\S+)" % re.escape(bau), ldd, re.M)
    for name, pfad in [(os.path.basename(programm), programm)] + bibliotheken:
        ziel = os.path.join(ordner, name)
        shutil.copyfile(pfad, ziel)
        os.chmod(ziel, 0o755)
    if bibliotheken:
        os.environ["LD_LIBRARY_PATH"] = ordner
    return os.path.join(ordner, os.path.basename(programm))


def runde_nr(programm, saat, nr):
    plan = plan_machen(random.Random("%d:%d" % (saat, nr)))
    return nr, plan, runde(programm, plan)


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--programm", required=True)
    a.add_argument("--seed", type=int)
    a.add_argument("--runden", type=int, help="so viele Runden (sonst --sekunden)")
    a.add_argument("--sekunden", type=float, default=5)
    a.add_argument("--arbeiter", type=int, default=1)
    a.add_argument("--plan", help="nur diesen Plan (JSON), wie ihn ein Fehler zeigt")
    o = a.parse_args()
    programm = os.path.abspath(o.programm)
    if os.geteuid() != 0 or shutil.which("strace") is None:
        print("ausgelassen: braucht root (der Lauf geht als nobody) und strace")
        return 77
    # As the rounds start it; a build in a folder that nobody may not enter
    # (one of mktemp, say) runs from a copy.
    def geht(p):
        return subprocess.run(["strace", "-qq", "-o", os.devnull, "-u", "nobody", p, "--version"],
                              capture_output=True).returncode == 0
    if not geht(programm):
        programm = kopie_fuer_alle(programm)
    if not geht(programm):
        print("ausgelassen: nobody kann %s nicht ausfuehren" % programm)
        return 77
    saat = o.seed if o.seed is not None else random.SystemRandom().randrange(1 << 32)
    print("PWD_SEED=%d" % saat, flush=True)
    schlecht = 0
    for plan in [json.loads(o.plan)] if o.plan else FAELLE:
        if f := runde(programm, plan):
            schlecht += 1
            print("FEHLER im Plan %s:\n  %s" % (json.dumps(plan), "\n  ".join(f)), flush=True)
    if o.plan:
        return 1 if schlecht else 0
    ende = time.monotonic() + o.sekunden
    nr = gezaehlt = 0
    with concurrent.futures.ProcessPoolExecutor(o.arbeiter) as pool:
        laufend = set()
        while True:
            weiter = nr < o.runden if o.runden is not None else time.monotonic() < ende
            while weiter and len(laufend) < 2 * o.arbeiter:
                laufend.add(pool.submit(runde_nr, programm, saat, nr))
                nr += 1
                weiter = nr < o.runden if o.runden is not None else time.monotonic() < ende
            if not laufend:
                break
            fertig, laufend = concurrent.futures.wait(
                laufend, return_when=concurrent.futures.FIRST_COMPLETED)
            for f in fertig:
                r, plan, fehler = f.result()
                gezaehlt += 1
                if fehler:
                    schlecht += 1
                    print("FEHLER in Runde %d (--seed %d), Plan:\n  --plan '%s'\n  %s"
                          % (r, saat, json.dumps(plan), "\n  ".join(fehler)), flush=True)
                if gezaehlt % 500 == 0:
                    print("%d Runden, %d mit Fehlern" % (gezaehlt, schlecht), flush=True)
    print("%d Runden, %d Faelle, %d mit Fehlern (PWD_SEED=%d)"
          % (gezaehlt, len(FAELLE), schlecht, saat))
    return 1 if schlecht else 0


if __name__ == "__main__":
    sys.exit(main())
