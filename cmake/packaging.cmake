# Installation and the Debian package: the program, its manual page, the user guide and
# the example documents under the prefix; `cpack -G DEB` (or `make package`) builds the
# .deb from the same install rules.
include(GNUInstallDirs)

install(TARGETS kelvanto RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian keeps manual pages compressed; -n leaves no time stamp, so the page is the same
# from one build to the next.
set(KELVANTO_MANPAGE ${PROJECT_SOURCE_DIR}/docs/kelvanto.1)
set(KELVANTO_MANPAGE_GZ ${PROJECT_BINARY_DIR}/kelvanto.1.gz)
add_custom_command(OUTPUT ${KELVANTO_MANPAGE_GZ}
  COMMAND gzip -9 -n -c ${KELVANTO_MANPAGE} > ${KELVANTO_MANPAGE_GZ}
  DEPENDS ${KELVANTO_MANPAGE}
  VERBATIM)
add_custom_target(kelvanto_manpage ALL DEPENDS ${KELVANTO_MANPAGE_GZ})
install(FILES ${KELVANTO_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES docs/guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The guide's screenshots, once scripts/take_screenshots.sh has made them.
file(GLOB KELVANTO_GUIDE_IMAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/images/*.png)
if(KELVANTO_GUIDE_IMAGES)
  install(FILES ${KELVANTO_GUIDE_IMAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/images)
endif()
install(FILES
  examples/survey.txt
  examples/survey.answers
  tests/e2e/cases/guide-example/files/households.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES tests/e2e/cases/guide-example/answers
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples RENAME households.answers)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvanto)
set(CPACK_PACKAGE_VENDOR "Kelvanto developers")
set(CPACK_PACKAGE_CONTACT "Kelvanto developers <kelvanto@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts a free-format data document into a fixed-format data file")
set(CPACK_PACKAGE_DESCRIPTION
  "Kelvanto reads a document that lists its variable names, may give value labels\n"
  "and holds one case per line with freely separated values, and writes a file\n"
  "with a dictionary and one fixed-column line per case. The run is interactive,\n"
  "in a 640 x 480 window or as a transcript on the terminal.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kelvanto)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# The shared libraries the binary and the window module link (the C and C++ runtimes,
# SDL2 for the window) give the dependencies, with their versions, where dpkg-shlibdeps
# is there; without it they are named here.
# The package needs SDL2 exactly when the window frontend was built.
get_property(KELVANTO_WINDOW_BUILT GLOBAL PROPERTY KELVANTO_WINDOW_BUILT)
get_property(KELVANTO_WINDOW_MODULE_FROM_PROGRAM GLOBAL PROPERTY KELVANTO_WINDOW_MODULE_FROM_PROGRAM)
set(KELVANTO_PACKAGE_NEEDS_SDL 0)
if(KELVANTO_WINDOW_BUILT)
  set(KELVANTO_PACKAGE_NEEDS_SDL 1)
endif()
find_program(KELVANTO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KELVANTO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(KELVANTO_PACKAGE_DEPENDS "")
else()
  set(KELVANTO_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  if(KELVANTO_PACKAGE_NEEDS_SDL)
    string(APPEND KELVANTO_PACKAGE_DEPENDS ", libsdl2-2.0-0")
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${KELVANTO_PACKAGE_DEPENDS}")

include(CPack)

# The package is built from this tree, taken apart in a scratch folder, and its program
# run. A sanitizer build would package a binary that needs the sanitizer runtimes, which
# is not what is shipped, so the check runs in the plain build only.
if(KELVANTO_TESTS AND NOT KELVANTO_SANITIZE)
  add_test(NAME package.deb
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/check_deb.sh
      ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${KELVANTO_PACKAGE_NEEDS_SDL} "${KELVANTO_WINDOW_MODULE_FROM_PROGRAM}")
  set_tests_properties(package.deb PROPERTIES LABELS package TIMEOUT 300)
endif()
