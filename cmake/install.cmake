# `make install` and `make package`: the four programs, the manual page, the documents
# and the system's settings, and a Debian package of the same files.
include(GNUInstallDirs)

install(TARGETS vardeck varshell varcmd varprefs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page goes in compressed, as Debian keeps them.
set(VARDECK_MANPAGE ${CMAKE_BINARY_DIR}/vardeck.1.gz)
add_custom_command(OUTPUT ${VARDECK_MANPAGE}
  COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/docs/vardeck.1 ${VARDECK_MANPAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/vardeck.1
  VERBATIM)
add_custom_target(manpage ALL DEPENDS ${VARDECK_MANPAGE})
install(FILES ${VARDECK_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# share/doc/vardeck: the README (with its picture beside it, where its link points), a
# VARDECK.CFG holding the defaults, and the license.
install(FILES README.md LICENSE docs/VARDECK.CFG DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/screenshot.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# The system's settings, read when the user has no VARDECK.CFG of their own: in
# share/vardeck beside the programs' bin directory, installed and in the build tree
# alike. Never writable by others, or the programs would not trust it.
set(VARDECK_SETTINGS_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
configure_file(${CMAKE_SOURCE_DIR}/docs/VARDECK.CFG ${CMAKE_BINARY_DIR}/share/vardeck/VARDECK.CFG
  COPYONLY FILE_PERMISSIONS ${VARDECK_SETTINGS_PERMISSIONS})
install(FILES docs/VARDECK.CFG DESTINATION ${CMAKE_INSTALL_DATADIR}/vardeck
  PERMISSIONS ${VARDECK_SETTINGS_PERMISSIONS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vardeck)
set(CPACK_PACKAGE_VENDOR "The Vardeck developers")
set(CPACK_PACKAGE_CONTACT "The Vardeck developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mouse-driven desktop and file manager for the text terminal")
set(CPACK_PACKAGE_DESCRIPTION
  "Vardeck draws an 80x25 colour text screen with a menu bar, drive icons and directory windows that are opened, moved, resized, zoomed and scrolled with the mouse. It presents the file system the way a DOS machine sees its drives: drive letters, backslash paths and 8.3 names. Files are copied, moved and deleted by dragging them; a double click runs a program or opens a document with its related program. It comes with its own command interpreter (varcmd) and preferences program (varprefs).")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies (libc6, libncursesw6, ...) with the versions the build linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
