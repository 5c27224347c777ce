# SPDX-License-Identifier: MIT
# Writes a program's completion for bash, zsh and fish from its table
# (vervollstaendigung/PROGRAMM.txt), so that an option is one line in one
# place:
#   cmake -DTABELLE=PROGRAMM.txt -DPROGRAMM=NAME -DZIEL=DIR -P erzeugen.cmake
# gives DIR/bash/NAME, DIR/zsh/_NAME and DIR/fish/NAME.fish, the names under
# which each shell looks for them.

foreach(noetig TABELLE PROGRAMM ZIEL)
  if(NOT DEFINED ${noetig})
    message(FATAL_ERROR "erzeugen.cmake: -D${noetig}=... fehlt")
  endif()
endforeach()

set(argumente "")
set(namen_alle "") # as bash offers them: --name= where a value follows
set(mit_datei "")
set(mit_wert "")
set(zsh_zeilen "")
set(fish_zeilen "")
file(STRINGS ${TABELLE} zeilen)
foreach(zeile IN LISTS zeilen)
  if(zeile MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(zeile MATCHES "^argumente +([^ ]+)$")
    set(argumente ${CMAKE_MATCH_1})
    continue()
  endif()
  if(NOT zeile MATCHES "^(-[^ ]+) +([^ ]+) +([^ ].*)$")
    message(FATAL_ERROR "${TABELLE}: unlesbare Zeile: ${zeile}")
  endif()
  string(REPLACE "," ";" namen "${CMAKE_MATCH_1}")
  set(wert ${CMAKE_MATCH_2})
  set(text "${CMAKE_MATCH_3}")
  # The description goes between single quotes and, for zsh, brackets.
  if(text MATCHES "[]['\\:]")
    message(FATAL_ERROR "${TABELLE}: ' [ ] : \\ in der Beschreibung: ${text}")
  endif()
  string(TOUPPER ${wert} wert_gross)
  if(wert STREQUAL "-")
    set(zsh_wert "")
  elseif(wert STREQUAL "datei")
    set(zsh_wert ":DATEI:_files")
  else()
    set(zsh_wert ":${wert_gross}: ")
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
      message(FATAL_ERROR "${TABELLE}: kein Optionsname: ${name}")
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
  message(FATAL_ERROR "${TABELLE}: die Zeile \"argumente datei\" oder \"argumente -\" fehlt")
endif()

set(kopf "# SPDX-License-Identifier: MIT
# Completion of ${PROGRAMM}, written by the build from
# vervollstaendigung/${PROGRAMM}.txt: change that table, not this file.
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
