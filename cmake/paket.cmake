# SPDX-License-Identifier: MIT
# Manual pages and packages: `cpack -G DEB` in a Linux build folder makes the
# Debian package, `cpack -G ZIP` in a MinGW build folder the Windows archive.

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
  pwd_kern(${pwd_begleiter})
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
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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
    install(FILES ${seite} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
endif()

# The Debian package's copyright file, in the machine-readable form, with the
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
    files and streams, with their manual pages.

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
  install(FILES ${pwd_dokumente} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Windows: the archive carries the README and the licence at its top.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
          DESTINATION .)
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the pwd authors")
set(CPACK_PACKAGE_CONTACT ${PWD_BETREUER})
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME
      ${PROJECT_NAME}-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
else()
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PWD_BETREUER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The shared library wants dpkg's ldconfig trigger (CPack's scripts call
# ldconfig besides, which lintian notes but which does no harm).
if(TARGET pwd_geteilt OR BUILD_SHARED_LIBS)
  file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers)
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "password-keyed byte cipher, its library and its programs")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "pwd changes every byte of a text by XOR with one of four masks, picked by
a key string rearranged from a password; the same call on the cipher text
gives the text back.

The package holds the library (shared and static, with a C and a C++
header, a CMake package and pkg-config data), the file and stream tool
pwdkrypt and the test program pwdtest, with German manual pages.

The cipher hides text from a casual glance only and protects nothing
against anyone who tries.")

include(CPack)
