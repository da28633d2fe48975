# Installing like a Linux program: the commands into PREFIX/bin, the shipped files into
# PREFIX/share/klopf (an installed klopf copies them into its per-user directory), the manual
# pages into PREFIX/share/man/man1; `cpack -G DEB` in the build directory makes a Debian
# package of the same files.
include(GNUInstallDirs)

install(TARGETS klopf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET klopf-render)
  install(TARGETS klopf-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(DIRECTORY ${KLOPF_PROGRAM_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/klopf
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        PATTERN klopf EXCLUDE)

file(GLOB klopf_manual_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
install(FILES ${klopf_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME klopf)
set(CPACK_PACKAGE_VENDOR "KLOPF")
set(CPACK_PACKAGE_CONTACT "KLOPF <klopf@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drum computer and rhythm practice program for the terminal")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont")
include(CPack)
