#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# pwdkrypt against cat on one large file, both writing to a file, side by
# side with hyperfine and warm in the page cache; then pwdkrypt's peak
# resident memory with GNU time.
#
#   bench/krypt_messen.sh [PWDKRYPT] [MIB] [ORDNER]
#
# Defaults: build/programm/pwdkrypt, 1024 MiB, /dev/shm (a RAM disk, so
# that neither side waits for a disk). RUNS sets the runs of each command
# (10). Needs hyperfine and GNU time (Debian packages hyperfine and time).
set -euo pipefail

programm=$(realpath "${1:-build/programm/pwdkrypt}")
mib=${2:-1024}
ordner=${3:-/dev/shm}
arbeit=$(mktemp -d "$ordner/pwdkrypt-messen.XXXXXX")
trap 'rm -rf "$arbeit"' EXIT

frei=$(df -Pm "$ordner" | awk 'NR == 2 { print $4 }')
if ((frei < 4 * mib + 64)); then
  echo "$ordner hat nur $frei MiB frei, gebraucht werden $((4 * mib + 64))" >&2
  exit 1
fi

head -c "$((mib * 1024 * 1024))" /dev/urandom > "$arbeit/ein.bin"
export PWDKRYPT_PASSWORT="ein Passwort fuer die Messung"

# One round of the three commands. With "neu" the outputs of the run before
# are removed first, outside the time taken, so every run writes a new file;
# otherwise each run replaces its own output of the run before, and freeing
# that counts as well (the shell truncates for cat and pwdkrypt >, the
# rename frees it for pwdkrypt -o).
runde() {
  local art=$1
  local vorbereiten=(--prepare true)
  if [[ $art == neu ]]; then
    vorbereiten=(--prepare "rm -f '$arbeit/cat.bin' '$arbeit/aus.bin' '$arbeit/o.bin'")
  fi
  echo "== Ausgabe: $art"
  hyperfine --warmup 3 --runs "${RUNS:-10}" "${vorbereiten[@]}" \
    --export-markdown "$arbeit/$art.md" --export-json "$arbeit/$art.json" \
    -n cat "cat '$arbeit/ein.bin' > '$arbeit/cat.bin'" \
    -n 'pwdkrypt > datei' "'$programm' '$arbeit/ein.bin' > '$arbeit/aus.bin'" \
    -n 'pwdkrypt -o datei' "'$programm' -o '$arbeit/o.bin' '$arbeit/ein.bin'"
  cat "$arbeit/$art.md"
  # Speed relative to cat (its time over pwdkrypt's), from the medians,
  # which the slow phases of a shared machine move less than the means.
  python3 - "$arbeit/$art.json" <<'PYTHON'
import json, sys
laeufe = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
for name, t in laeufe.items():
    print("%-18s Median %7.1f ms, %.2f mal so schnell wie cat"
          % (name, t * 1000, laeufe["cat"] / t))
PYTHON
}
runde ersetzt
runde neu

# The cipher text read back must give the file again.
"$programm" -o "$arbeit/zurueck.bin" "$arbeit/o.bin"
cmp "$arbeit/ein.bin" "$arbeit/zurueck.bin"

/usr/bin/time -v "$programm" -o "$arbeit/o.bin" "$arbeit/ein.bin" 2> "$arbeit/zeit.txt"
grep -E 'Maximum resident set size|Elapsed' "$arbeit/zeit.txt"
