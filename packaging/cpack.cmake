# The Debian package: `cpack -G DEB` in the build folder gives
# kvirlon_<version>_amd64.deb with everything `cmake --install` puts under
# /usr, stripped, and its library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvirlon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kvirlon authors")
set(CPACK_PACKAGE_CONTACT "The Kvirlon authors <kvirlon@users.noreply.github.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/kvirlon/kvirlon)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs and buttons in Russian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "compare two files byte by byte
Kvirlon compares two files byte by byte and writes every difference to a
text report: the offset, then the differing bytes as characters,
hexadecimal, decimal or binary numbers. The report is written in the
Windows or the DOS Cyrillic code page and can be shown in the window too.
A run shows its progress and can be paused, resumed and aborted.
.
This package holds the window program kvirlon (Russian user interface)
and the command-line program kvirlon-cli.")

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/manpages.cmake)

include(CPack)
