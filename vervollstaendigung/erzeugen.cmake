# SPDX-License-Identifier: MIT
# Writes a program's completion for bash, zsh and fish from the rows of its
# option table in the source (befehlszeile::beschreibung, whose first four
# fields are literals: short name, long names, the value's name in the
# help, a few words), so that an option is one row in one place:
#   cmake -DQUELLEN=a.cpp|b.hpp -DARGUMENTE=datei|- -DPROGRAMM=NAME -DZIEL=DIR
#         -P erzeugen.cmake
# reads the rows of each source in turn (QUELLEN separated by |) (the program's own, then those of
# the command line, befehlszeile.hpp); ARGUMENTE says whether the other
# arguments are file names (datei) or none are taken (-). It gives
# DIR/bash/NAME, DIR/zsh/_NAME and DIR/fish/NAME.fish, the names under
# which each shell looks for them.

foreach(noetig QUELLEN ARGUMENTE PROGRAMM ZIEL)
  if(NOT DEFINED ${noetig})
    message(FATAL_ERROR "erzeugen.cmake: -D${noetig}=... fehlt")
  endif()
endforeach()

set(argumente ${ARGUMENTE})
set(namen_alle "") # as bash offers them: --name= where a value follows
set(mit_datei "")
set(mit_wert "")
set(zsh_zeilen "")
set(fish_zeilen "")
set(raum "[ \t\r\n]*")
set(zeile_muster
    "{'(\\\\0|[a-z])',${raum}\"(--[^\"]*)\",${raum}\"([A-Z]*)\",${raum}\"([^\"]*)\"")
set(zeilen "")
string(REPLACE "|" ";" quellen "${QUELLEN}")
foreach(quelle IN LISTS quellen)
  file(READ ${quelle} text)
  string(REGEX MATCHALL "${zeile_muster}" gefunden "${text}")
  if(NOT gefunden)
    message(FATAL_ERROR "${quelle}: keine Zeile einer Optionstabelle")
  endif()
  list(APPEND zeilen ${gefunden})
endforeach()
foreach(zeile IN LISTS zeilen)
  if(NOT zeile MATCHES "${zeile_muster}")
    message(FATAL_ERROR "unlesbare Zeile: ${zeile}")
  endif()
  set(kurz "${CMAKE_MATCH_1}")
  string(REPLACE ", " ";" namen "${CMAKE_MATCH_2}")
  set(platzhalter "${CMAKE_MATCH_3}")
  set(text "${CMAKE_MATCH_4}")
  if(NOT kurz STREQUAL "\\0")
    list(INSERT namen 0 -${kurz})
  endif()
  if(platzhalter STREQUAL "")
    set(wert -)
  elseif(platzhalter STREQUAL "DATEI")
    set(wert datei)
  else()
    set(wert ${platzhalter})
  endif()
  # The description goes between single quotes and, for zsh, brackets.
  if(text MATCHES "[]['\\:]")
    message(FATAL_ERROR "' [ ] : \\ in der Beschreibung: ${text}")
  endif()
  if(wert STREQUAL "-")
    set(zsh_wert "")
  elseif(wert STREQUAL "datei")
    set(zsh_wert ":DATEI:_files")
  else()
    set(zsh_wert ":${wert}: ")
  endif()
  set(fish "complete -c ${PROGRAMM}")
  foreach(name IN LISTS namen)
    if(name MATCHES "^--(.+)$")
      set(lang ${CMAKE_MATCH_1})
      string(APPEND fish " -l ${lang}")
      if(wert STREQUAL "-")
        list(APPEND namen_alle ${name})
        string(APPEND zsh_zeilen "  '${name}[${text}]' \\\n")
      else()
        list(APPEND namen_alle ${name}=)
        string(APPEND zsh_zeilen "  '${name}=[${text}]${zsh_wert}' \\\n")
      endif()
    elseif(name MATCHES "^-(.)$")
      string(APPEND fish " -s ${CMAKE_MATCH_1}")
      list(APPEND namen_alle ${name})
      if(wert STREQUAL "-")
        string(APPEND zsh_zeilen "  '${name}[${text}]' \\\n")
      else()
        string(APPEND zsh_zeilen "  '${name}+[${text}]${zsh_wert}' \\\n")
      endif()
    else()
      message(FATAL_ERROR "kein Optionsname: ${name}")
    endif()
    if(wert STREQUAL "datei")
      list(APPEND mit_datei ${name})
    elseif(NOT wert STREQUAL "-")
      list(APPEND mit_wert ${name})
    endif()
  endforeach()
  if(wert STREQUAL "datei")
    string(APPEND fish " -r -F")
  elseif(NOT wert STREQUAL "-")
    string(APPEND fish " -x")
  endif()
  string(APPEND fish_zeilen "${fish} -d '${text}'\n")
endforeach()
if(NOT argumente MATCHES "^(datei|-)$")
  message(FATAL_ERROR "erzeugen.cmake: -DARGUMENTE=datei oder -DARGUMENTE=- fehlt")
endif()

set(kopf "# SPDX-License-Identifier: MIT
# Completion of ${PROGRAMM}, written by the build from the rows of its
# option table: change those, not this file.
")

# bash, with the helpers of bash-completion, which loads this file.
list(JOIN namen_alle " " bash_namen)
if(argumente STREQUAL "datei")
  set(sonst "_filedir")
else()
  set(sonst "COMPREPLY=()")
endif()
set(bash_faelle "")
if(mit_datei)
  list(JOIN mit_datei " | " liste)
  string(APPEND bash_faelle "    ${liste})\n      _filedir\n      return\n      ;;\n")
endif()
if(mit_wert)
  list(JOIN mit_wert " | " liste)
  string(APPEND bash_faelle "    ${liste})\n      return\n      ;;\n")
endif()
if(bash_faelle)
  set(bash_faelle "  case $prev in\n${bash_faelle}  esac\n")
endif()
file(WRITE ${ZIEL}/bash/${PROGRAMM} "${kopf}
_${PROGRAMM}() {
  local cur prev words cword split i
  _init_completion -s || return
  for ((i = 1; i < cword; i++)); do
    if [[ \${words[i]} == -- ]]; then
      ${sonst}
      return
    fi
  done
${bash_faelle}  \$split && return
  if [[ \$cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '${bash_namen}' -- \"\$cur\")
    [[ \${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  ${sonst}
}
complete -F _${PROGRAMM} ${PROGRAMM}
")

# zsh: compinit reads the #compdef line, which must come first.
if(argumente STREQUAL "datei")
  string(APPEND zsh_zeilen "  '*:DATEI:_files' \\\n")
endif()
string(REGEX REPLACE " \\\\\n$" "\n" zsh_zeilen "${zsh_zeilen}")
file(WRITE ${ZIEL}/zsh/_${PROGRAMM} "#compdef ${PROGRAMM}
${kopf}
_arguments -s -S \\
${zsh_zeilen}")

# fish: file names wherever no rule forbids them, so a program without
# file arguments says so first.
if(argumente STREQUAL "-")
  set(fish_zeilen "complete -c ${PROGRAMM} -f\n${fish_zeilen}")
endif()
file(WRITE ${ZIEL}/fish/${PROGRAMM}.fish "${kopf}\n${fish_zeilen}")
