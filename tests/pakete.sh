#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian package and the Windows archive and checks them for real:
# lintian finds no error in the .deb; it installs with dpkg into this machine,
# its programs run from PATH with the bytes of the reference model, man finds
# the pages, a CMake and a pkg-config consumer build against it, and dpkg -r
# leaves none of its files behind; the .zip unpacks and its pwdtest.exe runs
# under Wine with the same bytes. Needs root, and changes /usr while it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
quelle=$PWD

arbeit=$(mktemp -d)
installiert=false
aufraeumen() {
  if $installiert; then
    dpkg -r pwd > /dev/null || true
  fi
  rm -rf "$arbeit"
}
trap aufraeumen EXIT

fehler() { echo "pakete: $*" >&2; exit 1; }
[[ $(id -u) -eq 0 ]] || fehler "braucht root, um das Paket zu installieren"

# The bytes the reference model gives for a Python expression over it.
modell() {
  python3 -c "import sys; sys.path.insert(0, 'tests'); import referenz as r
sys.stdout.buffer.write($1)"
}
modell 'r.mitschrift(r.PASSWORT_VORGABE)' > "$arbeit/pwdtest.aus"
modell 'r.testdatei(r.QUELLE_VORGABE)' > "$arbeit/pwdtest.txt"
modell 'bytes(range(256)) * 3' > "$arbeit/klar"
modell 'r.chiffrat_bytes(b"tulpen", bytes(range(256)) * 3)' > "$arbeit/chiffrat"

# pwdtest in an empty folder must write the model's transcript and file.
pwdtest_pruefen() {
  local ordner
  ordner=$(mktemp -d -p "$arbeit")
  (cd "$ordner" && "$@" > aus) || fehler "$* scheitert"
  cmp "$ordner/aus" "$arbeit/pwdtest.aus" || fehler "$*: Ausgabe falsch"
  cmp "$ordner/pwdtest.txt" "$arbeit/pwdtest.txt" || fehler "$*: pwdtest.txt falsch"
}

echo "== Debian-Paket"
cmake --preset programm > /dev/null
cmake --build --preset programm
(cd build/programm && rm -f ./*.deb && cpack -G DEB)
paket=$(echo build/programm/pwd_*.deb)
[[ -f $paket ]] || fehler "kein .deb in build/programm"
dpkg-deb --info "$paket"
dpkg-deb --contents "$paket"

echo "== lintian"
lintian --fail-on error --info "$paket" || fehler "lintian meldet Fehler"

# Every file of the package, as an absolute path.
dpkg-deb --fsys-tarfile "$paket" | tar -t | sed -n 's|^\./|/|; /[^/]$/p' | sort \
  > "$arbeit/dateien"
erwartet=(/usr/bin/pwdtest /usr/bin/pwdkrypt
          /usr/include/pwd.hpp /usr/include/pwd_c.h /usr/include/pwd_export.h
          /usr/lib/libpwd.a /usr/lib/libpwd.so.1 /usr/lib/pkgconfig/pwd.pc
          /usr/lib/cmake/pwd/pwdConfig.cmake
          /usr/share/man/man1/pwdtest.1.gz /usr/share/man/man1/pwdkrypt.1.gz
          /usr/share/doc/pwd/copyright /usr/share/doc/pwd/changelog.gz)
for datei in "${erwartet[@]}"; do
  grep -qx "$datei" "$arbeit/dateien" || fehler "nicht im Paket: $datei"
done

echo "== dpkg -i"
if dpkg-query -W pwd > /dev/null 2>&1; then
  dpkg -r pwd
fi
while read -r datei; do
  [[ ! -e $datei && ! -L $datei ]] || fehler "liegt schon vor der Installation da: $datei"
done < "$arbeit/dateien"
# Slim images keep manual pages and documents out with path-exclude
# (/etc/dpkg/dpkg.cfg.d/); the package's own are let in again.
installiert=true
dpkg --path-include='/usr/share/man/man1/pwd*' --path-include='/usr/share/doc/pwd/*' \
  -i "$paket"
while read -r datei; do
  [[ -e $datei ]] || fehler "nicht installiert: $datei"
done < "$arbeit/dateien"

[[ $(command -v pwdtest) == /usr/bin/pwdtest ]] || fehler "pwdtest nicht im PATH"
pwdtest_pruefen pwdtest
echo "pwdtest aus dem PATH: Bytes wie im Modell"
[[ $(command -v pwdkrypt) == /usr/bin/pwdkrypt ]] || fehler "pwdkrypt nicht im PATH"
PWDKRYPT_PASSWORT=tulpen pwdkrypt < "$arbeit/klar" > "$arbeit/krypt" \
  || fehler "pwdkrypt scheitert"
cmp "$arbeit/krypt" "$arbeit/chiffrat" || fehler "pwdkrypt: Chiffrat falsch"
echo "pwdkrypt aus dem PATH: Bytes wie im Modell"

for programm in pwdtest pwdkrypt; do
  seite=$(man -w "$programm") || fehler "man findet $programm nicht"
  [[ $seite == /usr/share/man/man1/$programm.1.gz ]] || fehler "man -w $programm: $seite"
  echo "man -w $programm: $seite"
done

echo "== Verbraucher"
# CMake finds the static library as pwd::pwd; the C program through
# pkg-config links the shared one.
cmake -S tests/verbraucher -B "$arbeit/cmake" -G Ninja -DART=STATIC_LIBRARY > /dev/null
cmake --build "$arbeit/cmake" > /dev/null
"$arbeit/cmake/verbraucher"
# shellcheck disable=SC2046  # the flags are words
gcc -std=c99 -pedantic -Wall -Werror -o "$arbeit/c99" tests/verbraucher/c99.c \
  $(pkg-config --cflags --libs pwd)
"$arbeit/c99"
readelf -d "$arbeit/c99" | grep -q 'NEEDED.*\[libpwd\.so\.1\]' \
  || fehler "pkg-config-Verbraucher nicht gegen libpwd.so.1 gebunden"
echo "pkg-config: C-Programm gegen libpwd.so.1 gebunden und gelaufen"
python3 tests/symbole.py /usr/lib/libpwd.so.1

echo "== dpkg -r"
dpkg -r pwd
installiert=false
while read -r datei; do
  [[ ! -e $datei && ! -L $datei ]] || fehler "nach dpkg -r noch da: $datei"
done < "$arbeit/dateien"
for ordner in /usr/lib/cmake/pwd /usr/share/doc/pwd; do
  [[ ! -e $ordner ]] || fehler "nach dpkg -r noch da: $ordner"
done
echo "dpkg -r: alle $(wc -l < "$arbeit/dateien") Dateien entfernt"
dpkg -P pwd > /dev/null  # the package database forgets it too

echo "== Windows-Archiv"
cmake --preset windows-programm > /dev/null
cmake --build --preset windows-programm
(cd build/windows-programm && rm -f ./*.zip && cpack -G ZIP)
archiv=$(echo build/windows-programm/pwd-*.zip)
[[ -f $archiv ]] || fehler "kein .zip in build/windows-programm"
mkdir "$arbeit/zip"
(cd "$arbeit/zip" && cmake -E tar xf "$quelle/$archiv")
oben=$(echo "$arbeit"/zip/*)
(cd "$oben" && find . -type f | sort)
erwartet=(bin/pwdtest.exe bin/pwdkrypt.exe bin/pwd.dll include/pwd.hpp include/pwd_c.h include/pwd_export.h
          lib/libpwd.a lib/libpwd.dll.a README.md LICENSE)
for datei in "${erwartet[@]}"; do
  [[ -f $oben/$datei ]] || fehler "nicht im Archiv: $datei"
done
export WINEPREFIX=$quelle/build/windows-programm/wine WINEDEBUG=-all \
  WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=
pwdtest_pruefen wine "$oben/bin/pwdtest.exe"
echo "pwdtest.exe aus dem Archiv unter Wine: Bytes wie im Modell"
PWDKRYPT_PASSWORT=tulpen wine "$oben/bin/pwdkrypt.exe" < "$arbeit/klar" > "$arbeit/krypt.exe" \
  || fehler "pwdkrypt.exe scheitert"
cmp "$arbeit/krypt.exe" "$arbeit/chiffrat" || fehler "pwdkrypt.exe: Chiffrat falsch"
echo "pwdkrypt.exe aus dem Archiv unter Wine: Bytes wie im Modell"
python3 tests/symbole.py "$oben/bin/pwd.dll" --objdump x86_64-w64-mingw32-objdump \
  --cxxfilt x86_64-w64-mingw32-c++filt
