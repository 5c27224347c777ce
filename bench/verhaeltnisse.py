"""Runs the benchmark and prints its medians with the two ratios it is
measured by, as a Markdown table.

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
    median = dict(sorted(median.items(), key=lambda p: (p[0].split("/")[0], int(p[0].split("/")[1])
                                                        if "/" in p[0] else 0)))
    zeit = {name: b["real_time"] for name, b in median.items()}
    print("| Messung | Zeit (Median) | Durchsatz |")
    print("|---|---:|---:|")
    for name, b in median.items():
        print("| %s | %.0f %s | %.2f GB/s |" % (name, b["real_time"], b["time_unit"],
                                             b.get("bytes_per_second", 0) / 1e9))
    print()
    faktor = zeit["treiber_referenz"] / zeit["treiber_pwd"]
    print("- Treiber-Last: %.2f-mal so schnell wie die Referenzschleife (Ziel: 3)" % faktor)
    for groesse, ziel in (("67108864", 1.0), ("16384", 0.6)):
        v = zeit["kopie/" + groesse] / zeit["binaer/" + groesse]
        print("- binaere Form bei %s Bytes: %.2f-mal memcpy (Ziel: %.1f)" % (groesse, v, ziel))
    kontext = daten["context"]
    print("- %d CPUs, %.0f MHz; Benchmark-Bibliothek gebaut als %s" % (
        kontext["num_cpus"], kontext["mhz_per_cpu"], kontext.get("library_build_type", "?")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
