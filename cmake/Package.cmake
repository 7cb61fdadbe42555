# `cpack` (scripts/package) builds a .deb from the install tree: the
# "program" component plus Debian's copyright file and changelog ("debian"),
# without the plain licence file, which Debian's copyright file replaces.
set(QUIVERLOCK_PACKAGE_MAINTAINER "The Quiverlock developers <quiverlock@users.noreply.github.com>"
    CACHE STRING "Name and e-mail address of the package's maintainer")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quiverlock)
set(CPACK_PACKAGE_VENDOR "The Quiverlock developers")
set(CPACK_PACKAGE_VERSION ${QUIVERLOCK_VERSION_TEXT})
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/quiverlock/quiverlock)
set(CPACK_PACKAGE_CONTACT ${QUIVERLOCK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "password manager with an encrypted vault")
set(CPACK_PACKAGE_DESCRIPTION "\
Quiverlock keeps your passwords, user names, web addresses and notes in one
encrypted vault file, unlocked with your e-mail address and a master
password, and waits in the system tray until you need it.

It offers records with typed fields, labels and a trash, search, a password
and passphrase generator, automatic lock, backup, restore, export to its own
format or CSV, import from other password managers' CSV files, and sync of
the vault with an S3-compatible object store or a shared folder.

The package holds the desktop program quiverlock and the command-line tool
quiverlock-cli, which reads and changes the same vault from scripts.")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program debian)

set(CPACK_DEBIAN_PACKAGE_NAME quiverlock)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUIVERLOCK_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, as Debian package names (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Chinese pages need CJK glyphs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-cjk)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
