# The Debian package, made by `cmake --build BUILD --target package`:
# korvel-link-checker_<version>_<arch>.deb, installing under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel-link-checker)
set(CPACK_PACKAGE_VERSION ${KORVEL_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvel Software")
set(CPACK_PACKAGE_CONTACT "Korvel Software <packages@korvel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "check which links of a list or a page work")
set(CPACK_PACKAGE_DESCRIPTION
"Korvel Link Checker tells you which of a set of web addresses work. Load a
text file of URLs, or gather the links of a local HTML page or of a web page,
and see each one's status code, sorted into OK, not found, 405 and everything
else; save the URLs of one kind to a file, or read a server's raw answer
header.

The package holds two programs on the same engine: the window program
korvel-link-checker, and korvel-check, which checks the links of URLs, HTML
and Markdown files, folders and web pages side by side for scripts and
continuous integration, and reports them as text, JSON, CSV or JUnit XML.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://korvel.example/link-checker/)
# Depends comes from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's text is set in an Arial-sized face; korvel-check asks git
# for a repository's ignore rules and changes, and does without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, git")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
