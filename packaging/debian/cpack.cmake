# The Debian package, made by "cpack -G DEB" (scripts/package.sh):
# tavrix_<version>_amd64.deb, installing under /usr.
set(CPACK_PACKAGE_NAME tavrix)
set(CPACK_PACKAGE_VENDOR "The Tavrix developers")
set(CPACK_PACKAGE_CONTACT "The Tavrix developers <developers@tavrix.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tavrix.org/")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY tavrix)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
# Debian ships stripped programs; the symbols stay in the build tree.
set(CPACK_STRIP_FILES ON)
# Directories 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Tavrix developers <developers@tavrix.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends come from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
# The first line is the synopsis, the rest the long description; CPack
# indents those lines and writes an empty one as " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "intermodulation calculator for medium-wave broadcast
Tavrix lists the harmonics of two carrier frequencies up to an order of 2
to 7 and every sum and difference of one harmonic of each: the
intermodulation products that two transmitters on one site can make.
It can restrict the lists to a frequency window, shows them as a styled
report, prints that report and saves the figures as a CSV file.

The command tavrix-cli runs the same calculation for scripts. It writes
plain text, CSV, JSON or an SVG plot, and checks the products of a whole
site (many carriers) against protected channels with a guard band.")

include(CPack)
