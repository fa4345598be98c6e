# Installing (cmake --install) and the Debian package (cpack), after the usual layout:
# the programs in bin/, their manual pages in share/man/man1/, the README and the
# user's guide in share/doc/teamdisk/.
include(GNUInstallDirs)

install(TARGETS teamdisk teamdisk-util RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(page teamdisk teamdisk-util)
  configure_file(man/${page}.1.in man/${page}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES README.md doc/guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(TEAMDISK_MAINTAINER "teamdisk developers <teamdisk@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME teamdisk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TEAMDISK_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "league and team manager for a tabletop American-football simulation")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "teamdisk works on a team disk: a directory of the binary record files of\n\
leagues, teams, players, rating columns, statistics and sort indexes that the\n\
companion game program reads too. It runs full-screen in a terminal of at\n\
least 80 x 25, driven by the keyboard. teamdisk-util makes blank and demo\n\
disks, checks and repairs them, and exports their data as CSV or JSON.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # teamdisk_VERSION_ARCH.deb
# The dependencies are those of the libraries the programs link, as dpkg-shlibdeps finds
# them (the ncursesw runtime and the C++ runtime among them).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The package's manual pages are compressed, as Debian keeps them; the plain install keeps
# them as written.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/prepare_package.cmake)
include(CPack)
