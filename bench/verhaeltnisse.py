# SPDX-License-Identifier: MIT
"""Runs the benchmark and prints its medians as a Markdown table, then the
ratios the cipher is measured by, each beside its target.

    python3 bench/verhaeltnisse.py build/bench/bench/pwd_bench [--wiederholungen N]
"""

import argparse
import json
import subprocess
import sys


def main():
    p = argparse.ArgumentParser()
    p.add_argument("programm")
    p.add_argument("--wiederholungen", type=int, default=5)
    o = p.parse_args()
    lauf = subprocess.run(
        [o.programm, "--benchmark_format=json",
         "--benchmark_repetitions=%d" % o.wiederholungen,
         "--benchmark_report_aggregates_only=true",
         "--benchmark_enable_random_interleaving=true"],
        check=True, capture_output=True, text=True)
    daten = json.loads(lauf.stdout)
    median = {b["run_name"]: b for b in daten["benchmarks"] if b.get("aggregate_name") == "median"}
    if not median:
        # A single repetition reports its runs without aggregates.
        median = {b["run_name"]: b for b in daten["benchmarks"] if b.get("run_type") == "iteration"}
    # Interleaved runs come in any order; the table keeps one.
    median = dict(sorted(median.items(), key=lambda p: [p[0].split("/")[0]] +
                         [int(x) for x in p[0].split("/")[1:]]))
    zeit = {name: b["real_time"] for name, b in median.items()}
    print("| Messung | Zeit (Median) | Durchsatz |")
    print("|---|---:|---:|")
    for name, b in median.items():
        stellen = 1 if b["real_time"] < 100 else 0
        print("| %s | %.*f %s | %.2f GB/s |" % (name, stellen, b["real_time"], b["time_unit"],
                                              b.get("bytes_per_second", 0) / 1e9))
    print()
    # Each ratio is the other side's time over ours: above 1 means faster.
    ziele = (
        ("Treiber-Last (C-Form, 255 Aufrufe) / Referenzschleife", "treiber_referenz", "treiber_pwd", 6.0),
        ("binaere Form 255 B, Passwort 255 B / memcpy 255 B", "kopie/255", "binaer/255/255", 0.3),
        ("binaere Form 16 KiB, Passwort 13 B / memcpy 16 KiB", "kopie/16384", "binaer/16384/13", 0.8),
        ("binaere Form 16 KiB, Passwort 255 B / memcpy 16 KiB", "kopie/16384", "binaer/16384/255", 0.8),
        ("binaere Form 64 MiB / memcpy 64 MiB", "kopie/67108864", "binaer/67108864/255", 1.2),
        ("gelegter Schluessel 255 B / memcpy 255 B", "kopie/255", "schluessel/255/255", 0.8),
        ("gelegter Schluessel 16 KiB, Passwort 13 B / memcpy 16 KiB", "kopie/16384", "schluessel/16384/13", 1.0),
        ("gelegter Schluessel 16 KiB, Passwort 255 B / memcpy 16 KiB", "kopie/16384", "schluessel/16384/255", 1.0),
        ("64 MiB in Stuecken von 4 KiB / ein Aufruf, im Puffer", "schluessel_im_puffer/67108864/255",
         "schluessel_stuecke_im_puffer/67108864/255/4096", 0.95),
        ("64 MiB in Stuecken von 4 KiB / ein Aufruf, in einen anderen Puffer",
         "schluessel/67108864/255", "schluessel_stuecke/67108864/255/4096", None),
    )
    for text, andere, unsere, ziel in ziele:
        if andere in zeit and unsere in zeit:
            v = zeit[andere] / zeit[unsere]
            if ziel is None:
                print("- %s: %.2f (ohne Ziel)" % (text, v))
            else:
                print("- %s: %.2f (Ziel: %.2f)%s" % (text, v, ziel, "" if v >= ziel else " VERFEHLT"))
    kontext = daten["context"]
    print("- %d CPUs, %.0f MHz; Benchmark-Bibliothek gebaut als %s" % (
        kontext["num_cpus"], kontext["mhz_per_cpu"], kontext.get("library_build_type", "?")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
