#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian packages and the Windows archive and checks them for real.
# cpack gives the three packages of a library: libpwd1 (the shared object,
# with shlibs and a symbols file that matches it), libpwd-dev (what a caller
# builds with; it depends on libpwd1 of its own version) and pwd-werkzeuge
# (the programs, their manual pages and shell completion). lintian finds no
# error in any; each holds exactly its files; each installs with dpkg into
# this machine and is removed again on its own, leaving none of its files or
# folders behind (the file lists are disjoint, so the three install side by
# side as well). libpwd1 alone is found by the dynamic loader; with
# libpwd-dev a CMake and a pkg-config consumer build against it;
# pwd-werkzeuge's programs run from PATH with the bytes of the reference
# model, man finds the pages, and bash, zsh and fish find the completion
# where they look. The .zip unpacks and its pwdtest.exe runs under Wine with
# the same bytes. The three install over the single package pwd that
# versions up to 1.0.0 made (built here from the last commit that made it)
# and leave nothing of either behind once removed. With libpwd-dev in
# place, the Python wheel builds against the installed shared library
# (PWD_SYSTEMBIBLIOTHEK=1) and passes the package's tests. Needs root, and
# changes /usr while it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
quelle=$PWD

pakete=(libpwd1 libpwd-dev pwd-werkzeuge)
arbeit=$(mktemp -d)
# Whatever of the packages is there, purged in one dpkg run, so that none
# is kept back by another that depends on it.
alle_entfernen() {
  local paket da=()
  for paket in "${pakete[@]}" pwd; do
    if dpkg-query -W "$paket" > /dev/null 2>&1; then
      da+=("$paket")
    fi
  done
  if [[ ${#da[@]} -gt 0 ]]; then
    dpkg -P "${da[@]}" > /dev/null
  fi
}
aufraeumen() {
  alle_entfernen || true
  rm -rf "$arbeit"
}
trap aufraeumen EXIT

fehler() { echo "pakete: $*" >&2; exit 1; }
[[ $(id -u) -eq 0 ]] || fehler "braucht root, um die Pakete zu installieren"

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

echo "== Debian-Pakete"
cmake --preset programm > /dev/null
cmake --build --preset programm
(cd build/programm && rm -f ./*.deb && cpack -G DEB)
version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)
declare -A deb
for paket in "${pakete[@]}"; do
  deb[$paket]=$(echo "build/programm/${paket}_${version}_"*.deb)
  [[ -f ${deb[$paket]} ]] || fehler "kein ${paket}_${version}_*.deb in build/programm"
  dpkg-deb --info "${deb[$paket]}"
  dpkg-deb --contents "${deb[$paket]}"
done

echo "== lintian"
# One run for all three (each tag names its package); lintian's start is
# the slow part.
lintian --fail-on error --info "${deb[@]}" || fehler "lintian meldet Fehler"

# Each package holds exactly its files (as absolute paths; links too) and
# no other: nothing strays into the wrong one.
inhalt() {
  dpkg-deb --fsys-tarfile "${deb[$1]}" | tar -t | sed -n 's|^\./|/|; /[^/]$/p' | sort
}
ordner_von() {
  dpkg-deb --fsys-tarfile "${deb[$1]}" | tar -t | sed -n 's|^\./|/|; /\/$/{s|/$||; /^\/usr\/./p}' | sort
}
dokumente() { echo "/usr/share/doc/$1/changelog.gz /usr/share/doc/$1/copyright"; }
declare -A soll
soll[libpwd1]="/usr/lib/libpwd.so.1 /usr/lib/libpwd.so.1.0.0 $(dokumente libpwd1)"
soll[libpwd-dev]="/usr/include/pwd.hpp /usr/include/pwd_c.h /usr/include/pwd_export.h
  /usr/lib/libpwd.a /usr/lib/libpwd.so /usr/lib/pkgconfig/pwd.pc
  /usr/lib/cmake/pwd/pwdConfig.cmake /usr/lib/cmake/pwd/pwdConfigVersion.cmake
  /usr/lib/cmake/pwd/pwdTargets.cmake /usr/lib/cmake/pwd/pwdTargets-release.cmake
  $(dokumente libpwd-dev)"
soll[pwd-werkzeuge]="/usr/bin/pwdtest /usr/bin/pwdkrypt
  /usr/share/man/man1/pwdtest.1.gz /usr/share/man/man1/pwdkrypt.1.gz
  /usr/share/bash-completion/completions/pwdkrypt /usr/share/bash-completion/completions/pwdtest
  /usr/share/zsh/site-functions/_pwdkrypt /usr/share/zsh/site-functions/_pwdtest
  /usr/share/zsh/vendor-completions/_pwdkrypt /usr/share/zsh/vendor-completions/_pwdtest
  /usr/share/fish/vendor_completions.d/pwdkrypt.fish /usr/share/fish/vendor_completions.d/pwdtest.fish
  $(dokumente pwd-werkzeuge)"
for paket in "${pakete[@]}"; do
  inhalt "$paket" > "$arbeit/$paket.dateien"
  # shellcheck disable=SC2086  # the list is words
  printf '%s\n' ${soll[$paket]} | sort > "$arbeit/$paket.erwartet"
  diff -u "$arbeit/$paket.erwartet" "$arbeit/$paket.dateien" \
    || fehler "$paket haelt nicht genau seine Dateien (- erwartet, + im Paket)"
done
echo "jedes Paket haelt genau seine Dateien"

# Debian's rules for a shared library (policy, chapter 8).
feld() { dpkg-deb --field "${deb[$1]}" "$2"; }
steuerdatei() { dpkg-deb --ctrl-tarfile "${deb[$1]}" | tar -xO "./$2"; }
mkdir "$arbeit/bibliothek"
dpkg-deb --extract "${deb[libpwd1]}" "$arbeit/bibliothek"
so=$arbeit/bibliothek/usr/lib/libpwd.so.1.0.0
soname=$(readelf -d "$so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[[ $soname == libpwd.so.1 ]] || fehler "SONAME von libpwd.so.1.0.0: '$soname'"
[[ $(steuerdatei libpwd1 shlibs) == "libpwd 1 libpwd1 (>= $version)" ]] \
  || fehler "shlibs von libpwd1: $(steuerdatei libpwd1 shlibs)"
steuerdatei libpwd1 symbols > "$arbeit/symbols"
[[ $(head -n 1 "$arbeit/symbols") == "libpwd.so.1 libpwd1 #MINVER#" ]] \
  || fehler "symbols von libpwd1 beginnt mit: $(head -n 1 "$arbeit/symbols")"
# dpkg-gensymbols compares the file with what the library exports: any
# symbol added or lost is an error (-c4).
(cd "$arbeit" && dpkg-gensymbols -plibpwd1 -v"$version" -e"$so" -I"$arbeit/symbols" \
  -O"$arbeit/symbols.neu" -c4) || fehler "symbols von libpwd1 passt nicht zur Bibliothek"
echo "libpwd1: SONAME $soname, shlibs, symbols passend zur Bibliothek"
[[ $(feld libpwd-dev Depends) == "libpwd1 (= $version)" ]] \
  || fehler "libpwd-dev haengt ab von: $(feld libpwd-dev Depends)"
mkdir "$arbeit/werkzeuge"
dpkg-deb --extract "${deb[pwd-werkzeuge]}" "$arbeit/werkzeuge"
for programm in pwdtest pwdkrypt; do
  gebunden=false
  if readelf -d "$arbeit/werkzeuge/usr/bin/$programm" | grep -q 'NEEDED.*\[libpwd\.so\.1\]'; then
    gebunden=true
  fi
  abhaengig=false
  if feld pwd-werkzeuge Depends | grep -Eq '(^|, )libpwd1( |,|$)'; then
    abhaengig=true
  fi
  [[ $gebunden == "$abhaengig" ]] \
    || fehler "$programm gegen libpwd.so.1 gebunden: $gebunden, pwd-werkzeuge haengt von libpwd1 ab: $abhaengig"
done
echo "libpwd-dev haengt von libpwd1 (= $version) ab; pwd-werkzeuge gegen libpwd.so.1 gebunden und von libpwd1 abhaengig: $gebunden"
# Each takes its files over from the single package of earlier versions
# (Debian policy 7.6.1: Replaces, and Breaks beside it).
for paket in "${pakete[@]}"; do
  for art in Replaces Breaks; do
    [[ $(feld "$paket" "$art") == "pwd (<= 1.0.0)" ]] \
      || fehler "$paket: $art ist '$(feld "$paket" "$art")', nicht 'pwd (<= 1.0.0)'"
  done
done
echo "jedes Paket: Replaces und Breaks pwd (<= 1.0.0)"

# Installs the given packages in one dpkg run: none of their files may be
# there before, all must be there after. Slim images keep manual pages and
# documents out with path-exclude (/etc/dpkg/dpkg.cfg.d/); the packages' own
# are let in again.
einschluss=(--path-include='/usr/share/man/man1/pwd*' --path-include='/usr/share/doc/libpwd*'
            --path-include='/usr/share/doc/pwd-werkzeuge/*' --path-include='/usr/share/doc/pwd/*')
installieren() {
  local paket datei
  for paket in "$@"; do
    while read -r datei; do
      [[ ! -e $datei && ! -L $datei ]] || fehler "liegt schon vor der Installation da: $datei"
    done < "$arbeit/$paket.dateien"
    # The folders that the package brings, and that its removal must take.
    ordner_von "$paket" | while read -r datei; do
      [[ -e $datei ]] || echo "$datei"
    done > "$arbeit/$paket.neue-ordner"
  done
  local debs=()
  for paket in "$@"; do debs+=("${deb[$paket]}"); done
  dpkg "${einschluss[@]}" -i "${debs[@]}"
  for paket in "$@"; do
    while read -r datei; do
      [[ -e $datei ]] || fehler "nicht installiert: $datei ($paket)"
    done < "$arbeit/$paket.dateien"
  done
}

# Removes one package: none of its files, and none of the folders it
# brought, are left; the database forgets it too.
entfernen() {
  local datei
  dpkg -r "$1"
  while read -r datei; do
    [[ ! -e $datei && ! -L $datei ]] || fehler "nach dpkg -r $1 noch da: $datei"
  done < "$arbeit/$1.dateien"
  while read -r datei; do
    [[ ! -e $datei ]] || fehler "nach dpkg -r $1 noch da: $datei"
  done < "$arbeit/$1.neue-ordner"
  dpkg -P "$1" > /dev/null
  echo "dpkg -r $1: alle $(wc -l < "$arbeit/$1.dateien") Dateien und $(wc -l < "$arbeit/$1.neue-ordner") neuen Ordner entfernt"
}

alle_entfernen

echo "== libpwd1 allein"
installieren libpwd1
# The ldconfig trigger has run: the loader finds the library by its SONAME.
python3 -c "import ctypes
lib = ctypes.CDLL('libpwd.so.1')
aus = ctypes.create_string_buffer(12)
assert lib.pwd(b'tulpen', b'Hallo Welt!', aus) == 11 and aus.value == b'Fdibj3Y\x60iz\x24'" \
  || fehler "libpwd.so.1 nicht ueber den Lader zu finden oder falsch"
echo "libpwd.so.1 vom Lader gefunden, Bytes wie im Modell"
python3 tests/symbole.py /usr/lib/libpwd.so.1

echo "== libpwd-dev (zu libpwd1, ohne pwd-werkzeuge)"
installieren libpwd-dev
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
echo "find_package und pkg-config: gebaut und gelaufen, das C-Programm gegen libpwd.so.1"

# The Python module against the installed library, as a distribution
# builds a binding: from a copy of the package's folder without any build
# of it, into a fresh venv, with the package's tests run on it.
mkdir "$arbeit/py"
tar -c --exclude=python/build --exclude=python/dist --exclude=python/bibliothek \
  --exclude='*.egg-info' --exclude=__pycache__ python LICENSE CMakeLists.txt | tar -x -C "$arbeit/py"
PWD_SYSTEMBIBLIOTHEK=1 PWD_WERROR=1 /usr/bin/python3 -m build --no-isolation --wheel \
  --outdir "$arbeit/py/dist" "$arbeit/py/python" > "$arbeit/py/bau.log" 2>&1 \
  || { cat "$arbeit/py/bau.log" >&2; fehler "das Rad gegen libpwd-dev baut nicht"; }
/usr/bin/python3 -m venv --system-site-packages "$arbeit/py/venv"
"$arbeit/py/venv/bin/python" -m pip install -q --no-index --no-deps --disable-pip-version-check \
  "$arbeit/py/dist"/pwdchiffre-*.whl
modul=$(echo "$arbeit"/py/venv/lib/python3*/site-packages/pwdchiffre/_bindung.abi3.so)
readelf -d "$modul" | grep -q 'NEEDED.*\[libpwd\.so\.1\]' \
  || fehler "pwdchiffre nicht gegen libpwd.so.1 gebunden"
# Every function of the library comes from it, none is built in.
nm -D "$modul" | grep -q ' U pwd_finden$' || fehler "pwdchiffre bringt eine eigene Kopie der Bibliothek mit"
(cd "$arbeit/py" && PWD_DIST="$arbeit/py/dist" "$arbeit/py/venv/bin/python" -m pytest -q \
  -p no:cacheprovider "$quelle/python/tests/test_pwdchiffre.py" "$quelle/python/tests/test_funde.py" \
  "$quelle/python/tests/test_rad.py") || fehler "die Tests von pwdchiffre gegen libpwd-dev"
echo "pwdchiffre gegen libpwd.so.1 aus libpwd-dev gebaut, seine Tests bestanden"
entfernen libpwd-dev
[[ -e /usr/lib/libpwd.so.1 ]] || fehler "dpkg -r libpwd-dev nahm libpwd.so.1 mit"
entfernen libpwd1
if ldconfig -p | grep -q 'libpwd\.so'; then
  fehler "nach dpkg -r libpwd1 kennt ldconfig noch libpwd"
fi

echo "== pwd-werkzeuge allein"
installieren pwd-werkzeuge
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
# Each shell finds the completion where it looks for that of a package.
for shell in bash zsh fish; do
  status=0
  python3 tests/vervollstaendigung.py --shell "$shell" --programm /usr/bin/pwdkrypt \
    --programm /usr/bin/pwdtest || status=$?
  [[ $status -eq 0 || $status -eq 77 ]] || fehler "Vervollstaendigung in $shell"
done
entfernen pwd-werkzeuge

echo "== ueber das eine Paket pwd frueherer Versionen"
# The last commit whose cpack made the single package pwd: the one before
# the commit that split the components into packages.
teilung=$(git log --reverse --format=%H -S'CPACK_DEB_COMPONENT_INSTALL' -- cmake/paket.cmake | head -n 1)
[[ -n $teilung ]] || fehler "kein Commit, der die Pakete teilte (ein flacher Klon?)"
alt=$(git rev-parse "$teilung^")
echo "das eine Paket aus $(git log -1 --format='%h %ad' --date=short "$alt")"
mkdir "$arbeit/alt"
git archive "$alt" | tar -x -C "$arbeit/alt"
(cd "$arbeit/alt" && cmake --preset programm > /dev/null \
  && cmake --build --preset programm --parallel 6 > /dev/null \
  && cd build/programm && cpack -G DEB > /dev/null) || fehler "das alte Paket baut nicht"
einzeln=$(echo "$arbeit"/alt/build/programm/pwd_*.deb)
[[ -f $einzeln ]] || fehler "kein pwd_*.deb aus $alt"
deb[pwd]=$einzeln
inhalt pwd > "$arbeit/pwd.dateien"
grep -qx /usr/bin/pwdkrypt "$arbeit/pwd.dateien" || fehler "das alte pwd ohne /usr/bin/pwdkrypt"
stand() { dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null || true; }
installieren pwd
[[ $(stand pwd) == "ii " ]] || fehler "pwd nicht installiert: '$(stand pwd)'"
# As a user installs them: apt sees the Breaks and removes pwd.
apt-get install -y "${einschluss[@]/#/-oDPkg::Options::=}" "$quelle/${deb[libpwd1]}" "$quelle/${deb[libpwd-dev]}" \
  "$quelle/${deb[pwd-werkzeuge]}" > "$arbeit/apt.log" 2>&1 \
  || { cat "$arbeit/apt.log" >&2; fehler "apt-get install ueber pwd scheitert"; }
[[ $(stand pwd) != "ii " ]] || fehler "pwd nach dem Wechsel noch installiert"
for paket in "${pakete[@]}"; do
  [[ $(stand "$paket") == "ii " ]] || fehler "$paket nicht installiert: '$(stand "$paket")'"
  while read -r datei; do
    [[ -e $datei ]] || fehler "nach dem Wechsel fehlt: $datei ($paket)"
  done < "$arbeit/$paket.dateien"
done
echo "apt-get install der drei ueber pwd $(dpkg-deb --field "$einzeln" Version): pwd entfernt, alle Dateien da"
pwdtest_pruefen pwdtest
apt-get purge -y "${pakete[@]}" pwd > "$arbeit/apt.log" 2>&1 \
  || { cat "$arbeit/apt.log" >&2; fehler "apt-get purge scheitert"; }
for paket in "${pakete[@]}" pwd; do
  [[ -z $(stand "$paket") ]] || fehler "dpkg kennt $paket noch: '$(stand "$paket")'"
done
cat "$arbeit"/{pwd,libpwd1,libpwd-dev,pwd-werkzeuge}.dateien | while read -r datei; do
  [[ ! -e $datei && ! -L $datei ]] || fehler "nach apt-get purge noch da: $datei"
done
cat "$arbeit"/{pwd,libpwd1,libpwd-dev,pwd-werkzeuge}.neue-ordner | while read -r datei; do
  [[ ! -e $datei ]] || fehler "nach apt-get purge noch da: $datei"
done
if ldconfig -p | grep -q 'libpwd\.so'; then
  fehler "nach apt-get purge kennt ldconfig noch libpwd"
fi
echo "apt-get purge: keine Datei und kein Ordner von pwd oder den drei uebrig"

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
