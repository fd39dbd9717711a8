# The Debian package, built by CPack (scripts/package.sh): what `cmake
# --install` puts in place with the prefix /usr, less the record an install
# leaves for uninstalling (the package manager keeps its own), plus the
# package's copyright and change log.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessivar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};tessivar;program;/;${CMAKE_BINARY_DIR};tessivar;debian;/")
set(CPACK_STRIP_FILES ON)
# The scripts build what the install needs (tessivar_program) before they
# install or pack; left to itself CPack would first build every target of the
# folder, tests included, one at a time.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGE_CONTACT "Tessivar maintainers <maintainers@users.noreply.c-seed-1fe6ce90.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Chinese lunar desktop calendar, sticky notes and time tools")
# (the summary is the first line of the package's description, this the rest)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tessivar lives in the desktop's notification area. From its icon the user
reaches a month calendar standing on the desktop, with the Chinese lunar day,
solar term or festival beside every date and China's public holidays and
make-up workdays; sticky notes that keep their text, place and size; a menu
of the user's own program shortcuts and a screen-saver switch; a balloon with
the date, the lunar date and the machine's addresses; an IP changer with named
adapter profiles; and a Time Service with a countdown and a check of the clock
against an Internet time server.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TESSIVAR_HOMEPAGE})
# Depends: the libraries the program links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program uses where it is there: a notification area to live in,
# polkit for setting the clock through the system's time service, a DHCP
# client and NetworkManager for the IP changer, and the toolkit's own Chinese
# texts (its message boxes and stock buttons).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xfce4-panel | lxqt-panel | mate-panel | plasma-workspace | gnome-shell-extension-appindicator | trayer, polkitd, isc-dhcp-client | dhcpcd-base, network-manager, wx3.2-i18n")
# The package's files belong to root and are read by everyone.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
