# The version this tree builds as, the time its packages give their files,
# and the releases CHANGELOG.md names, held together:
#
#   KRAMBOLO_VERSION            PROJECT_VERSION, with "~dev" while the tree is
#                               past its last release (KRAMBOLO_DEVELOPMENT)
#   KRAMBOLO_SOURCE_DATE_EPOCH  SOURCE_DATE_EPOCH (scripts/release.sh takes it
#                               from the commit), else the commit's time as git
#                               tells, else the newest release's day
#   KRAMBOLO_RELEASE_DATE       this version's day: its release's, or for a
#                               "~dev" version the day of that time
#   KRAMBOLO_RELEASES           the metainfo's <release> lines, newest first
#
# CHANGELOG.md's first section is "## Unreleased" exactly when the version is
# a "~dev" one, and "## VERSION (YYYY-MM-DD)" otherwise: a release names its
# version and day there, and the configuration stops when the two disagree.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
if(KRAMBOLO_DEVELOPMENT)
  set(KRAMBOLO_VERSION ${PROJECT_VERSION}~dev)
else()
  set(KRAMBOLO_VERSION ${PROJECT_VERSION})
endif()

file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md headings REGEX "^## ")
set(released_versions)
set(released_days)
foreach(heading ${headings})
  if(heading MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    list(APPEND released_versions ${CMAKE_MATCH_1})
    list(APPEND released_days ${CMAKE_MATCH_2})
  elseif(NOT heading STREQUAL "## Unreleased")
    message(FATAL_ERROR "CHANGELOG.md: \"${heading}\" is neither \"## Unreleased\" nor \"## VERSION (YYYY-MM-DD)\"")
  endif()
endforeach()
list(GET headings 0 first_heading)
if(KRAMBOLO_DEVELOPMENT AND NOT first_heading STREQUAL "## Unreleased")
  message(FATAL_ERROR "CHANGELOG.md: the tree builds as ${KRAMBOLO_VERSION}, so its first section must be \"## Unreleased\"")
endif()
if(NOT KRAMBOLO_DEVELOPMENT AND NOT first_heading MATCHES "^## ${PROJECT_VERSION} \\(")
  message(FATAL_ERROR "CHANGELOG.md: the tree builds as the release ${KRAMBOLO_VERSION}, so its first section must be \"## ${KRAMBOLO_VERSION} (YYYY-MM-DD)\"")
endif()

set(KRAMBOLO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(KRAMBOLO_SOURCE_DATE_EPOCH STREQUAL "")
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE KRAMBOLO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(KRAMBOLO_SOURCE_DATE_EPOCH STREQUAL "" AND released_days)
  list(GET released_days 0 newest_day)
  execute_process(COMMAND date -u -d "${newest_day} 00:00:00 UTC" +%s
    OUTPUT_VARIABLE KRAMBOLO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT KRAMBOLO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "No time for the packages' files: set SOURCE_DATE_EPOCH (seconds since 1970)")
endif()

set(KRAMBOLO_RELEASES "")
if(KRAMBOLO_DEVELOPMENT)
  execute_process(COMMAND date -u -d @${KRAMBOLO_SOURCE_DATE_EPOCH} +%Y-%m-%d
    OUTPUT_VARIABLE KRAMBOLO_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(APPEND KRAMBOLO_RELEASES
    "    <release version=\"${KRAMBOLO_VERSION}\" type=\"development\" date=\"${KRAMBOLO_RELEASE_DATE}\"/>\n")
else()
  list(GET released_days 0 KRAMBOLO_RELEASE_DATE)
endif()
foreach(version day IN ZIP_LISTS released_versions released_days)
  string(APPEND KRAMBOLO_RELEASES "    <release version=\"${version}\" date=\"${day}\"/>\n")
endforeach()

# The time as a file, for the build steps that stamp files with it: written
# only when it changes, so they run again exactly then.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/source-date-epoch CONTENT "${KRAMBOLO_SOURCE_DATE_EPOCH}\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/version CONTENT "${KRAMBOLO_VERSION}\n")
