# Installation and the Debian package: the program, its manual page, the user guide and
# the example documents under the prefix; `cpack -G DEB` (or `make package`) builds the
# .deb from the same install rules.
include(GNUInstallDirs)

install(TARGETS kelvanto RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program's relocations are resolved at start and then made read-only, as Debian
# builds its programs.
target_link_options(kelvanto PRIVATE "LINKER:-z,relro,-z,now")

# Debian keeps manual pages and documentation larger than 4 kB compressed (gzip -9, -n
# for no name or time stamp, so the files are the same from one build to the next).
function(kelvanto_gzip source compressed)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9 -n -c ${source} > ${compressed}
    DEPENDS ${source}
    VERBATIM)
endfunction()
set(KELVANTO_MANPAGE_GZ ${PROJECT_BINARY_DIR}/kelvanto.1.gz)
set(KELVANTO_GUIDE_GZ ${PROJECT_BINARY_DIR}/guide.md.gz)
set(KELVANTO_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
kelvanto_gzip(${PROJECT_SOURCE_DIR}/docs/kelvanto.1 ${KELVANTO_MANPAGE_GZ})
kelvanto_gzip(${PROJECT_SOURCE_DIR}/docs/guide.md ${KELVANTO_GUIDE_GZ})
kelvanto_gzip(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${KELVANTO_CHANGELOG_GZ})
add_custom_target(kelvanto_compressed_docs ALL
  DEPENDS ${KELVANTO_MANPAGE_GZ} ${KELVANTO_GUIDE_GZ} ${KELVANTO_CHANGELOG_GZ})
install(FILES ${KELVANTO_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The documentation folder: the guide, the licences (copyright names the program's and
# the console font's, in the machine-readable form Debian reads), the package's changelog.
install(FILES ${KELVANTO_GUIDE_GZ} ${KELVANTO_CHANGELOG_GZ} cmake/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian reports on purpose, each with the reason (the file's comments).
install(FILES cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME kelvanto)
# The guide's screenshots, once scripts/take_screenshots.sh has made them.
file(GLOB KELVANTO_GUIDE_IMAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/images/*.png)
if(KELVANTO_GUIDE_IMAGES)
  install(FILES ${KELVANTO_GUIDE_IMAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/images)
endif()
# The example documents with their answer files, as they stand in examples/ (small
# enough to stay uncompressed, so that they can be copied and run as they are).
install(FILES
  examples/households.txt
  examples/households.answers
  examples/survey.txt
  examples/survey.answers
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvanto)
set(CPACK_PACKAGE_VENDOR "The Kelvanto developers")
set(CPACK_PACKAGE_CONTACT "Kelvanto maintainers <maintainers@kelvanto.invalid>")
# The Debian revision (the -1 of 4.0-1) counts the versions of the packaging of one
# version of the program; each has its entry in cmake/debian/changelog, whose newest
# entry must carry the package's version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(KELVANTO_PACKAGE_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog KELVANTO_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT KELVANTO_CHANGELOG_TOP MATCHES "^kelvanto \\(${KELVANTO_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog begins with '${KELVANTO_CHANGELOG_TOP}', "
    "not with an entry for the package's version ${KELVANTO_PACKAGE_VERSION}")
endif()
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
  # The SPSS and Stata files of --sav and --dta are written with ReadStat.
  get_property(KELVANTO_READSTAT_BUILT GLOBAL PROPERTY KELVANTO_READSTAT_BUILT)
  if(KELVANTO_READSTAT_BUILT)
    string(APPEND KELVANTO_PACKAGE_DEPENDS ", libreadstat1")
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${KELVANTO_PACKAGE_DEPENDS}")
# The syntax file of --syntax, and the SPSS file of --sav, are for PSPP; the program
# itself does not run it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pspp")

include(CPack)

# The package is built from this tree, taken apart in a scratch folder, and its program
# run. A sanitizer build would package a binary that needs the sanitizer runtimes, which
# is not what is shipped, so the check runs in the plain build only.
if(KELVANTO_TESTS AND NOT KELVANTO_SANITIZE)
  add_test(NAME package.deb
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/check_deb.sh
      ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${KELVANTO_PACKAGE_VERSION}
      ${KELVANTO_PACKAGE_NEEDS_SDL} "${KELVANTO_WINDOW_MODULE_FROM_PROGRAM}")
  set_tests_properties(package.deb PROPERTIES LABELS package TIMEOUT 300)
endif()
