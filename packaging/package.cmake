# The documents under share/doc/moonrise, and the Debian package that CPack
# builds from the install tree (`cpack -G DEB` in the build directory).

# Debian wants a native package's changelog as changelog.gz, its newest entry
# naming the package's version.
set(MOONRISE_MAINTAINER "moonrise maintainers <moonrise@example.org>"
    CACHE STRING "Maintainer of the Debian package, and signer of its changelog entry")
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
                   COMMAND gzip -n9 -f -k ${PROJECT_BINARY_DIR}/packaging/changelog
                   DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog ${CMAKE_CURRENT_LIST_DIR}/changelog.in
                   COMMENT "Compressing the changelog" VERBATIM)
add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES README.md ${CMAKE_CURRENT_LIST_DIR}/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's links into docs/ hold in the installed copy too.
install(FILES docs/year-file.md docs/accuracy.md docs/performance.md docs/moonplot-example.svg
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

set(CPACK_PACKAGE_NAME moonrise)
set(CPACK_PACKAGE_VENDOR "moonrise")
set(CPACK_PACKAGE_CONTACT "${MOONRISE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Moon rise, culmination, transit and setting times, an almanac and pictures")
# One string (several arguments would make a list, joined by semicolons).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "When the Moon rises, stands highest and sets at a place, from a year's\n"
       "table of the Moon computed once for that place.\n"
       "moongen writes the table, Moon/moonYYYY.dat: the Moon's position at a\n"
       "fixed step (a minute by default) through a year, for any observer on the\n"
       "WGS84 ellipsoid, from ERFA's lunar ephemeris, at a fixed offset from UTC.\n"
       "moontable prints an almanac from it: every rise, culmination, meridian\n"
       "transit and setting of a month or a year, with the phases, perigee and\n"
       "apogee, in the table's time or a time zone's civil time, as a table, as\n"
       "TSV or as a list of events.\n"
       "moonplot draws one date's or one night's elevation curve, its events and\n"
       "the Sun's daylight and twilight behind it, as an SVG or PNG picture.\n"
       "moonrise reads one date from standard input and prints the times of the\n"
       "first samples at or after its rise, culmination and setting, after a\n"
       "trace of the records it read.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Directories the package creates are 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# moongen --tz reads the system's tz database; the libraries come from
# shlibdeps, all but libical: moontable loads it by its soname only to write
# a calendar, and shlibdeps reads only what the programs link. Its package
# is the soname's by Debian's naming (libical.so.3: libical3), from the
# first version that has every function moontable calls (its symbols
# file: 3.0.0 for each).
string(REGEX REPLACE "\\.so\\.([0-9]+)$" "\\1" ICAL_PACKAGE "${ICAL_SONAME}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tzdata, ${ICAL_PACKAGE} (>= 3.0.0)")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
