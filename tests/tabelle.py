# SPDX-License-Identifier: MIT
"""Runs a table of end-to-end cases side by side and reports each one."""

import concurrent.futures
import os


def ausfuehren(faelle, ein_fall, auslassen):
    """Runs ein_fall(f) for every case that auslassen(f) gives no reason to
    leave out; ein_fall returns the list of what went wrong. Prints a line a
    case and the totals; the exit status: 1 when a case failed or none ran."""
    bestanden = durchgefallen = ausgelassen = 0
    with concurrent.futures.ThreadPoolExecutor(min(8, os.cpu_count() or 2)) as pool:
        laeufe = {}
        for f in faelle:
            grund = auslassen(f)
            if grund:
                print("ausgelassen %s: %s" % (f.name, grund))
                ausgelassen += 1
                continue
            laeufe[f.name] = pool.submit(ein_fall, f)
        for name, zukunft in laeufe.items():
            fehler = zukunft.result()
            if fehler:
                durchgefallen += 1
                print("FEHLER %s:\n  %s" % (name, "\n  ".join(fehler)))
            else:
                bestanden += 1
                print("ok %s" % name)
    print("%d passed, %d failed, %d skipped" % (bestanden, durchgefallen, ausgelassen))
    return 1 if durchgefallen or not bestanden else 0
