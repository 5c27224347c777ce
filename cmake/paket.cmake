# SPDX-License-Identifier: MIT
# Manual pages, shell completion and packages: `cpack -G DEB` in a Linux
# build folder makes the three Debian packages of a library (libpwd1,
# libpwd-dev, pwd-werkzeuge), `cpack -G ZIP` in a MinGW build folder the
# Windows archive.

set(PWD_BETREUER "the pwd authors <pwd@example.org>"
    CACHE STRING "Betreuer im Debian-Paket (Name <Adresse>)")

# A package carries the library both ways from one build: beside the kind the
# build makes (static, or shared with BUILD_SHARED_LIBS), the other kind from
# the same sources and under the same name, exported as pwd::geteilt or
# pwd::statisch. The installed export header is the one of the build's own
# kind. A shared companion marks its exports with a header of its own; its
# callers, given the static kind's empty mark, still reach it, since the
# library gives only functions. A static companion tells its callers so.
if(PROJECT_IS_TOP_LEVEL AND NOT PWD_ENTWICKLER)
  set(pwd_beide_vorgabe ON)
else()
  set(pwd_beide_vorgabe OFF)
endif()
option(PWD_BEIDE "Auch die andere Art der Bibliothek bauen und installieren"
       ${pwd_beide_vorgabe})
if(PWD_BEIDE)
  get_target_property(pwd_art pwd TYPE)
  if(pwd_art STREQUAL "STATIC_LIBRARY")
    set(pwd_begleiter pwd_geteilt)
    add_library(pwd_geteilt SHARED)
    set_target_properties(pwd_geteilt PROPERTIES EXPORT_NAME geteilt)
    block()
      set(PWD_GETEILT ON)
      configure_file(cmake/pwd_export.h.in ${PROJECT_BINARY_DIR}/geteilt/pwd_export.h)
    endblock()
    target_include_directories(pwd_geteilt BEFORE PRIVATE ${PROJECT_BINARY_DIR}/geteilt)
    if(WIN32)
      # pwd.dll; its import library is libpwd.dll.a, or pwd_dll.lib beside
      # the static pwd.lib with MSVC.
      set_target_properties(pwd_geteilt PROPERTIES PREFIX "")
    endif()
    if(MSVC)
      set_target_properties(pwd_geteilt PROPERTIES ARCHIVE_OUTPUT_NAME pwd_dll)
    endif()
  else()
    set(pwd_begleiter pwd_statisch)
    add_library(pwd_statisch STATIC)
    set_target_properties(pwd_statisch PROPERTIES EXPORT_NAME statisch)
    target_compile_definitions(pwd_statisch PUBLIC PWD_STATISCH)
    if(MSVC)
      set_target_properties(pwd_statisch PROPERTIES OUTPUT_NAME pwd_statisch)
    endif()
  endif()
  pwd_quellen(${pwd_begleiter})
  target_compile_features(${pwd_begleiter} PUBLIC cxx_std_20)
  get_target_property(pwd_ordner pwd INTERFACE_INCLUDE_DIRECTORIES)
  target_include_directories(${pwd_begleiter} PUBLIC ${pwd_ordner})
  foreach(eigenschaft VERSION SOVERSION DEFINE_SYMBOL CXX_VISIBILITY_PRESET
                      VISIBILITY_INLINES_HIDDEN)
    get_target_property(wert pwd ${eigenschaft})
    set_target_properties(${pwd_begleiter} PROPERTIES ${eigenschaft} ${wert})
  endforeach()
  if(NOT MSVC)
    set_target_properties(${pwd_begleiter} PROPERTIES OUTPUT_NAME pwd)
  endif()
  pwd_warnungen(${pwd_begleiter})
  install(
    TARGETS ${pwd_begleiter}
    EXPORT pwdTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT entwicklung
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT bibliothek
            NAMELINK_COMPONENT entwicklung
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT bibliothek)
endif()

if(NOT WIN32)
  # Manual pages, compressed as Debian wants them where gzip is at hand.
  find_program(PWD_GZIP gzip)
  foreach(programm pwdtest pwdkrypt)
    if(NOT TARGET ${programm})
      continue()
    endif()
    set(seite ${PROJECT_SOURCE_DIR}/man/${programm}.1)
    if(PWD_GZIP)
      set(gepackt ${PROJECT_BINARY_DIR}/man/${programm}.1.gz)
      add_custom_command(
        OUTPUT ${gepackt}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
        COMMAND ${PWD_GZIP} -9nc ${seite} > ${gepackt}
        DEPENDS ${seite}
        VERBATIM)
      add_custom_target(man_${programm} ALL DEPENDS ${gepackt})
      set(seite ${gepackt})
    endif()
    install(FILES ${seite} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT werkzeuge)

    # Completion for bash, zsh and fish, written from the rows of the
    # program's option table and the command line's own, into
    # vervollstaendigung/, where the shells look for it. pwdkrypt takes
    # file names beside its options, pwdtest nothing.
    set(programme ${PROJECT_SOURCE_DIR}/programme)
    if(programm STREQUAL "pwdkrypt")
      set(quellen ${programme}/krypt_aufruf.cpp ${programme}/befehlszeile.hpp)
      set(argumente datei)
    else()
      set(quellen ${programme}/pwdtest.cpp ${programme}/befehlszeile.hpp)
      set(argumente -)
    endif()
    set(erzeugen ${PROJECT_SOURCE_DIR}/vervollstaendigung/erzeugen.cmake)
    set(ordner ${PROJECT_BINARY_DIR}/vervollstaendigung)
    list(JOIN quellen "|" quellen_liste)
    add_custom_command(
      OUTPUT ${ordner}/bash/${programm} ${ordner}/zsh/_${programm}
             ${ordner}/fish/${programm}.fish
      COMMAND ${CMAKE_COMMAND} "-DQUELLEN=${quellen_liste}" -DARGUMENTE=${argumente}
              -DPROGRAMM=${programm} -DZIEL=${ordner} -P ${erzeugen}
      DEPENDS ${quellen} ${erzeugen}
      VERBATIM)
    add_custom_target(
      vervollstaendigung_${programm} ALL
      DEPENDS ${ordner}/bash/${programm} ${ordner}/zsh/_${programm}
              ${ordner}/fish/${programm}.fish)
    install(FILES ${ordner}/bash/${programm}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
            COMPONENT werkzeuge)
    install(FILES ${ordner}/zsh/_${programm}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions
            COMPONENT werkzeuge)
    # Debian's zsh reads a package's completion from vendor-completions,
    # not from site-functions: the Debian package links it there too.
    file(MAKE_DIRECTORY ${ordner}/debian)
    file(CREATE_LINK ../site-functions/_${programm}
         ${ordner}/debian/_${programm} SYMBOLIC)
    install(FILES ${ordner}/debian/_${programm}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
            COMPONENT werkzeuge EXCLUDE_FROM_ALL)
    install(FILES ${ordner}/fish/${programm}.fish
            DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
            COMPONENT werkzeuge)
  endforeach()
endif()

# The Debian packages by component, named as Debian names the parts of a
# library: the shared object by its SONAME, libpwd1.
get_target_property(pwd_soversion pwd SOVERSION)
set(pwd_paket_bibliothek lib${PROJECT_NAME}${pwd_soversion})
set(pwd_paket_entwicklung lib${PROJECT_NAME}-dev)
set(pwd_paket_werkzeuge ${PROJECT_NAME}-werkzeuge)

# The Debian packages' copyright file, in the machine-readable form, with the
# text of the licence.
if(NOT WIN32)
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE pwd_inhaber REGEX "^Copyright ")
  string(REGEX REPLACE "^Copyright (\\([cC]\\) )?" "" pwd_inhaber
                       "${pwd_inhaber}")
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE pwd_lizenz)
  string(REGEX REPLACE "^.*Copyright [^\n]*\n\n" "" pwd_lizenz "${pwd_lizenz}")
  string(REGEX REPLACE "\n+$" "" pwd_lizenz "${pwd_lizenz}")
  string(REPLACE "\n\n" "\n.\n" pwd_lizenz "${pwd_lizenz}")
  string(REPLACE "\n" "\n " pwd_lizenz " ${pwd_lizenz}")
  file(
    CONFIGURE
    OUTPUT ${PROJECT_BINARY_DIR}/copyright
    CONTENT
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${pwd_inhaber}
License: Expat
${pwd_lizenz}
")

  # The changelog of the package; a new version gets its entry here.
  file(
    CONFIGURE
    OUTPUT ${PROJECT_BINARY_DIR}/changelog
    CONTENT
      "${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium

  * The cipher as a shared and a static library with a C interface and a
    prepared key for streams, a CMake package and pkg-config data.
  * pwdtest, the German console test program, and pwdkrypt, the tool for
    files and streams, with their manual pages and completion for bash,
    zsh and fish.
  * Packaged as libpwd1, libpwd-dev and pwd-werkzeuge.

 -- ${PWD_BETREUER}  Tue, 22 Dec 2026 12:00:00 +0000
")
  set(pwd_dokumente ${PROJECT_BINARY_DIR}/copyright)
  if(PWD_GZIP)
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
      COMMAND ${PWD_GZIP} -9nc ${PROJECT_BINARY_DIR}/changelog >
              ${PROJECT_BINARY_DIR}/changelog.gz
      DEPENDS ${PROJECT_BINARY_DIR}/changelog
      VERBATIM)
    add_custom_target(paket_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
    list(APPEND pwd_dokumente ${PROJECT_BINARY_DIR}/changelog.gz)
  endif()
  install(FILES ${pwd_dokumente} DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT dokumente)
  # Each Debian package carries both in a folder of its own name; a plain
  # install has them once, in the folder above.
  foreach(teil bibliothek entwicklung werkzeuge)
    install(FILES ${pwd_dokumente} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${pwd_paket_${teil}}
            COMPONENT ${teil} EXCLUDE_FROM_ALL)
  endforeach()
endif()

# Windows: the archive carries the README and the licence at its top.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
          DESTINATION . COMPONENT dokumente)
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the pwd authors")
set(CPACK_PACKAGE_CONTACT ${PWD_BETREUER})
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
if(WIN32)
  # One archive of everything.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME
      ${PROJECT_NAME}-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL bibliothek entwicklung werkzeuge)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PWD_BETREUER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
foreach(teil bibliothek entwicklung werkzeuge)
  string(TOUPPER ${teil} gross)
  set(CPACK_DEBIAN_${gross}_PACKAGE_NAME ${pwd_paket_${teil}})
endforeach()
set(CPACK_DEBIAN_BIBLIOTHEK_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_ENTWICKLUNG_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_WERKZEUGE_PACKAGE_SECTION utils)
set(pwd_genau "${pwd_paket_bibliothek} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_ENTWICKLUNG_PACKAGE_DEPENDS ${pwd_genau})
# Versions up to 1.0.0 made one package, pwd, of all three parts; each part
# takes its files over from it. Debian's policy (7.6.1, overwriting files
# in other packages) asks for Replaces beside Breaks: dpkg then lets the
# file change hands, and apt removes the old package instead of leaving it
# without the files it had.
set(pwd_einzelpaket "${PROJECT_NAME} (<= 1.0.0)")
foreach(teil BIBLIOTHEK ENTWICKLUNG WERKZEUGE)
  set(CPACK_DEBIAN_${teil}_PACKAGE_REPLACES ${pwd_einzelpaket})
  set(CPACK_DEBIAN_${teil}_PACKAGE_BREAKS ${pwd_einzelpaket})
endforeach()

# The shared library: shlibs (written by CPack from its SONAME), a symbols
# file (cmake/libpwd.symbols, for this machine's word size) and dpkg's
# ldconfig trigger (CPack's scripts call ldconfig besides, which lintian
# notes but which does no harm). A build whose programs link the shared
# library makes their package depend on it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
if(NOT WIN32 AND (TARGET pwd_geteilt OR BUILD_SHARED_LIBS))
  set(pwd_steuer ${PROJECT_BINARY_DIR}/debian)
  file(WRITE ${pwd_steuer}/triggers "activate-noawait ldconfig\n")
  math(EXPR pwd_bits "${CMAKE_SIZEOF_VOID_P} * 8")
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/libpwd.symbols pwd_zeilen)
  set(pwd_symbole "")
  foreach(zeile IN LISTS pwd_zeilen)
    if(zeile MATCHES "^#")
      continue()
    elseif(zeile MATCHES "^ \\(arch-bits=([0-9]+)\\)(.*)$")
      if(CMAKE_MATCH_1 STREQUAL pwd_bits)
        string(APPEND pwd_symbole " ${CMAKE_MATCH_2}\n")
      endif()
    else()
      string(APPEND pwd_symbole "${zeile}\n")
    endif()
  endforeach()
  string(REPLACE "@PAKET@" ${pwd_paket_bibliothek} pwd_symbole "${pwd_symbole}")
  string(REPLACE "@SOVERSION@" ${pwd_soversion} pwd_symbole "${pwd_symbole}")
  file(WRITE ${pwd_steuer}/symbols "${pwd_symbole}")
  set(CPACK_DEBIAN_BIBLIOTHEK_PACKAGE_CONTROL_EXTRA ${pwd_steuer}/triggers
                                                    ${pwd_steuer}/symbols)
  if(BUILD_SHARED_LIBS)
    set(CPACK_DEBIAN_WERKZEUGE_PACKAGE_DEPENDS ${pwd_genau})
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
  endif()
endif()

# Each description begins with its package's summary. CPack would put the
# project's description above it unless the summary is CPack's own default
# text, which it then leaves out.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(pwd_einleitung
    "pwd changes every byte of a text by XOR with one of four masks, picked by
a key string rearranged from a password; the same call on the cipher text
gives the text back.")
set(pwd_hinweis "The cipher hides text from a casual glance only and protects nothing
against anyone who tries.")
set(CPACK_DEBIAN_BIBLIOTHEK_DESCRIPTION
    "password-keyed byte cipher, shared library
${pwd_einleitung}

This package holds the shared library libpwd.so.1, which programs linked
with it need at run time.

${pwd_hinweis}")
set(CPACK_DEBIAN_ENTWICKLUNG_DESCRIPTION
    "password-keyed byte cipher, development files
${pwd_einleitung}

This package holds what a program is built with: the C and the C++
header, the static library, the link to the shared one, a CMake package
(find_package(pwd)) and pkg-config data (pwd.pc).

${pwd_hinweis}")
set(CPACK_DEBIAN_WERKZEUGE_DESCRIPTION
    "password-keyed byte cipher, its programs
${pwd_einleitung}

This package holds the file and stream tool pwdkrypt and the test program
pwdtest, with German manual pages and completion for bash, zsh and fish.

${pwd_hinweis}")

include(CPack)
