# `make install` and `make package`: the programs, the manual pages, the documents
# and the system's settings, and a Debian package of the same files.
include(GNUInstallDirs)

install(TARGETS vardeck varshell varcmd varprefs varview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages go in compressed, as Debian keeps them; varshell's is the launcher's.
set(VARDECK_MANPAGES "")
foreach(page vardeck varshell varcmd varprefs varview)
  set(gz ${CMAKE_BINARY_DIR}/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/docs/${page}.1 ${gz}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/${page}.1
    VERBATIM)
  list(APPEND VARDECK_MANPAGES ${gz})
endforeach()

# share/doc/vardeck: the README (with its picture beside it, where its link points), a
# VARDECK.CFG holding the defaults, the changelog and the copyright file, which holds the
# license in Debian's machine-readable form.
set(VARDECK_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${VARDECK_CHANGELOG}
  COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/docs/changelog ${VARDECK_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/changelog
  VERBATIM)
add_custom_target(manpage ALL DEPENDS ${VARDECK_MANPAGES} ${VARDECK_CHANGELOG})
install(FILES ${VARDECK_MANPAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE VARDECK_LICENSE)
# Its copyright line, then the text below it ("MIT License" is Debian's Expat), each line
# indented by one, an empty line as " .".
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${VARDECK_LICENSE}")
set(VARDECK_HOLDERS "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n" "" VARDECK_LICENSE "${VARDECK_LICENSE}")
string(STRIP "${VARDECK_LICENSE}" VARDECK_LICENSE)
string(REPLACE "\n\n" "\n.\n" VARDECK_LICENSE "${VARDECK_LICENSE}")
string(REPLACE "\n" "\n " VARDECK_LICENSE "${VARDECK_LICENSE}")
set(VARDECK_COPYRIGHT "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: vardeck

Files: *
Copyright: ${VARDECK_HOLDERS}
License: Expat
 ${VARDECK_LICENSE}
")
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/copyright CONTENT "${VARDECK_COPYRIGHT}")
install(FILES README.md docs/VARDECK.CFG ${VARDECK_CHANGELOG} ${CMAKE_BINARY_DIR}/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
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
set(VARDECK_MAINTAINER "The Vardeck developers <vardeck@example.org>" CACHE STRING
  "The Maintainer of the Debian package: a name and a mail address")
set(CPACK_PACKAGE_CONTACT "${VARDECK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARDECK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mouse-driven desktop and file manager for the text terminal")
# Wrapped as Debian wants it: lines of at most 80 characters (CPack indents each by one).
set(CPACK_PACKAGE_DESCRIPTION "Vardeck draws an 80x25 colour text screen with a menu bar, drive icons and
directory windows that are opened, moved, resized, zoomed and scrolled with the
mouse. It presents the file system the way a DOS machine sees its drives: drive
letters, backslash paths and 8.3 names. Files are copied, moved and deleted by
dragging them; a double click runs a program or opens a document with its
related program. It comes with its own command interpreter (varcmd),
preferences program (varprefs) and file viewer (varview).")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies (libc6, libncursesw6, ...) with the versions the build linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
