# What `cmake --install` puts where, and the packages cpack builds from the
# same rules: a Debian package and a tarball.
include(GNUInstallDirs)

install(TARGETS tarveno RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/tarveno.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The example project as it is kept in the sources: what building or trying
# it leaves in the directory (the program, objects, a colours file) stays out.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/hello
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  FILES_MATCHING
    PATTERN "*.c" PATTERN "*.h" PATTERN "Makefile"
    PATTERN "tea.cnf" PATTERN "pro.cnf" PATTERN "Switch.Dat"
    PATTERN "*.BAT" PATTERN "*.bat" PATTERN "README*")

set(TARVENO_MAINTAINER "Tarveno maintainers <tarveno@localhost>"
  CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME tarveno)
set(CPACK_PACKAGE_VENDOR "Tarveno")
set(CPACK_PACKAGE_CONTACT "${TARVENO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "\
Tarveno keeps one project's file names (main file, executable, include
files) and tool paths (editor, compiler, linker, debugger, command
interpreter) in small settings files of the project's directory, and
starts those tools on those files from a menu bar, on an 80x25 text
screen in any terminal. It also runs programs and batch files, edits
small batch files, deletes and prints files and lets the user change
every screen colour.")
# The package carries the program without its debugging information.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The dependencies (ncurses, libvterm, the C library; the C++ runtime is
# linked in unless TARVENO_STATIC_RUNTIME is off) are read off the
# linked libraries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
