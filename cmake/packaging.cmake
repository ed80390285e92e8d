# The Debian package of the desktop game (cpack -G DEB, which
# scripts/release.sh runs): what `cmake --install` puts in place, with the
# documents a package carries, and its dependencies computed from the binary
# (dpkg-shlibdeps) plus a General MIDI soundfont.
include(GNUInstallDirs)

set(KRAMBOLO_MAINTAINER "Krambolo maintainers <maintainers@users.noreply.c-seed-89ca129a.example>")
# The release day as a Debian changelog dates it.
execute_process(COMMAND date -u -d "${KRAMBOLO_RELEASE_DATE}" "+%a, %d %b %Y 00:00:00 +0000"
  OUTPUT_VARIABLE KRAMBOLO_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE)
set(package_docs ${CMAKE_BINARY_DIR}/package-docs)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${package_docs}/changelog @ONLY)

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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KRAMBOLO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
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
            ${KRAMBOLO_SOURCE_DATE_EPOCH}
    DEPENDS ${dos_program} krambolo_dos ${CMAKE_SOURCE_DIR}/scripts/make-dos-package.sh
            ${CMAKE_BINARY_DIR}/source-date-epoch
            ${CMAKE_SOURCE_DIR}/packaging/dos/README.TXT ${CMAKE_SOURCE_DIR}/packaging/dos/FILE_ID.DIZ
            ${CMAKE_SOURCE_DIR}/LICENSE
    COMMENT "Making the DOS package and its floppy image"
    VERBATIM)
  add_custom_target(krambolo_dos_package ALL DEPENDS ${dos_package}/KRAMBOLO.IMG)
endif()
