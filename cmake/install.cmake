# Installing like a Linux program: the commands into PREFIX/bin, the shipped files into
# PREFIX/share/klopf (an installed klopf copies them into its per-user directory), the manual
# pages into PREFIX/share/man/man1 and the changelog and copyright into PREFIX/share/doc/klopf;
# `cpack -G DEB` in the build directory makes a Debian package of the same files.
include(GNUInstallDirs)

set(KLOPF_MAINTAINER "KLOPF developers <klopf@users.noreply.example.org>")

install(TARGETS klopf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET klopf-render)
  install(TARGETS klopf-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(DIRECTORY ${KLOPF_PROGRAM_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/klopf
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        PATTERN klopf EXCLUDE)

# The changelog's newest entry is the version built, so that a new version gets its entry.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog klopf_changelog_top LIMIT_COUNT 1)
if(NOT klopf_changelog_top MATCHES "^klopf \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog: its newest entry is not version ${PROJECT_VERSION}")
endif()

# The manual pages name the directories of the prefix installed to, so they are made at install
# time (cmake/install_docs.cmake), and compressed with the changelog as Debian wants them.
file(GLOB klopf_manual_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
install(CODE "
  set(klopf_manual_pages \"${klopf_manual_pages}\")
  set(klopf_changelog \"${CMAKE_CURRENT_LIST_DIR}/debian/changelog\")
  set(klopf_stage_root \"${CMAKE_BINARY_DIR}/installed-docs\")
  set(klopf_datadir \"${CMAKE_INSTALL_DATADIR}\")
  set(klopf_mandir \"${CMAKE_INSTALL_MANDIR}\")
  set(klopf_docdir \"${CMAKE_INSTALL_DOCDIR}\")
  set(klopf_version \"${PROJECT_VERSION}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/install_docs.cmake\")")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME klopf)
set(CPACK_PACKAGE_VENDOR "KLOPF")
set(CPACK_PACKAGE_CONTACT "${KLOPF_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drum computer and rhythm practice program for the terminal")
# The package's extended description, in lines as short as Debian's tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "KLOPF plays drum bars of up to 128 sixteenth steps whose bass drum and snare"
  "are stored as probabilities and rolled anew every few bars, so the groove"
  "keeps varying while it keeps its character."
  "It has a German text-mode desktop with menus, dialogs and a status line, a"
  "grid editor, tap recording with quantising, songs, nine lessons and help"
  "texts, and five sound modes (Sound Blaster samples, FM rhythm, PC speaker"
  "tones, MIDI, and samples through the speaker) on an emulated PC that sounds"
  "through the host's audio device.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont")
include(CPack)
