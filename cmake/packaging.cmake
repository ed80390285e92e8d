# The Debian package of the desktop game (cpack -G DEB, which
# scripts/release.sh runs): what `cmake --install` puts in place, with the
# documents a package carries, and its dependencies computed from the binary
# (dpkg-shlibdeps) plus a General MIDI soundfont.
include(GNUInstallDirs)

# Who made the package, as "Name <address>": a build not given one says so
# in the package instead of naming somebody (lintian then reports the
# missing address, as the README says).
set(KRAMBOLO_MAINTAINER "" CACHE STRING "Who packages this build, as \"Name <address>\" (none named if empty)")
if(KRAMBOLO_MAINTAINER)
  set(package_maintainer "${KRAMBOLO_MAINTAINER}")
else()
  set(package_maintainer "none named (built without KRAMBOLO_MAINTAINER) <>")
endif()

# The package's changelog: CHANGELOG.md in Debian's form, readable on its own
# (written only when it changes).
set(package_docs ${CMAKE_BINARY_DIR}/package-docs)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/scripts/debian-changelog.sh)
execute_process(
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/debian-changelog.sh ${CMAKE_SOURCE_DIR}/CHANGELOG.md
          ${KRAMBOLO_VERSION} ${KRAMBOLO_SOURCE_DATE_EPOCH} ${package_maintainer}
  OUTPUT_VARIABLE debian_changelog
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "scripts/debian-changelog.sh could not read CHANGELOG.md")
endif()
file(WRITE ${package_docs}/changelog.new "${debian_changelog}")
configure_file(${package_docs}/changelog.new ${package_docs}/changelog COPYONLY)

# The man page and the changelog compressed, as Debian keeps them.
add_custom_command(OUTPUT ${package_docs}/krambolo.6.gz ${package_docs}/changelog.gz
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/data/krambolo.6 > ${package_docs}/krambolo.6.gz
  COMMAND gzip -9n -c ${package_docs}/changelog > ${package_docs}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/krambolo.6 ${package_docs}/changelog
  VERBATIM)
add_custom_target(krambolo_package_docs ALL
  DEPENDS ${package_docs}/krambolo.6.gz ${package_docs}/changelog.gz)
install(FILES ${package_docs}/krambolo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${package_docs}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/krambolo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME krambolo)
set(CPACK_PACKAGE_VERSION ${KRAMBOLO_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Folders as Debian has them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Stripped as Debian strips (dh_strip), with the compiler's notes too.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/strip_package.cmake)
set(CPACK_KRAMBOLO_STRIP ${CMAKE_STRIP})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle game of one-colour squares")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Pieces of 2x2 cells in two colours fall into a field of 16 by 14 cells.\n"
  "Wherever four cells of one colour form a square they are marked, and a\n"
  "sweeper line crossing the field clears them: the more cells one sweep\n"
  "takes, the more each is worth. A DOS game at heart, with VGA palette\n"
  "animation and music on an emulated OPL-2 chip or a General MIDI\n"
  "synthesiser.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${package_maintainer}")
if(KRAMBOLO_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KRAMBOLO_HOMEPAGE}/")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Each of these sets Debian's default-GM.sf2 link, its default-GM.sf3 one or
# both, which the synthesiser tries in that order: musescore-general-soundfont
# (and the -small one that provides it) only the SF3 one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "timgm6mb-soundfont | fluid-soundfont-gm | musescore-general-soundfont | sf2-soundfont-gm")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# The DOS player's files and their floppy image (build/dos/package), for the
# release and for the tests that run the image in DOSBox, stamped with the
# packages' time.
if(KRAMBOLO_DOS)
  get_property(dos_program GLOBAL PROPERTY KRAMBOLO_DOS_PROGRAM)
  set(dos_package ${CMAKE_BINARY_DIR}/dos/package)
  add_custom_command(OUTPUT ${dos_package}/KRAMBOLO.IMG
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/make-dos-package.sh ${dos_program} ${dos_package}
            ${KRAMBOLO_SOURCE_DATE_EPOCH} ${KRAMBOLO_VERSION}
    DEPENDS ${dos_program} krambolo_dos ${CMAKE_SOURCE_DIR}/scripts/make-dos-package.sh
            ${CMAKE_SOURCE_DIR}/scripts/dos-time.sh
            ${CMAKE_BINARY_DIR}/source-date-epoch
            ${CMAKE_SOURCE_DIR}/packaging/dos/README.TXT ${CMAKE_SOURCE_DIR}/packaging/dos/FILE_ID.DIZ
            ${CMAKE_SOURCE_DIR}/LICENSE
    COMMENT "Making the DOS package and its floppy image"
    VERBATIM)
  add_custom_target(krambolo_dos_package ALL DEPENDS ${dos_package}/KRAMBOLO.IMG)
endif()
