# The Debian package (make package): what is installed under /usr, with the dependencies that
# dpkg-shlibdeps reads from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Morvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor of the message areas of a Squish and SqaFix FidoNet node")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Morvane maintains the message-area definitions of a FidoNet node that runs
the Squish tosser and, optionally, the SqaFix area manager. It reads both
configurations with all their include files into one table of areas, shows
them in a grid, edits the flags and links of one area or of hundreds at once,
and writes back only the statements of changed areas: every other line is
copied byte for byte, and each file is first kept as a backup.
.
The package holds the window (morvane) and the batch tool (morvane-cli) with
its bash completion, their man pages, and a sample node under
/usr/share/doc/morvane/examples.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET morvane)
    # Qt finds its display plugins at run time, so no binary names them; without them the
    # window cannot open.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
# The completion is loaded by bash-completion's loader.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
include(CPack)
