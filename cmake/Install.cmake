# What `cmake --install` puts where, in the desktop's usual places:
#
#   bin/tessivar                                 the launcher (the command and the menu entry's)
#   libexec/tessivar/tessivar                    the program
#   share/locale/zh_CN/LC_MESSAGES/tessivar.mo   its Chinese catalogue
#   share/tessivar/tessivar[.LANG].html          its help document, in English and translated,
#   share/tessivar/tessivar.css                  with their style
#   share/tessivar/holidays/cn-public-holidays.ics  China's public holidays, 2004 on
#   share/applications/ID.desktop                the menu entry (ID: TESSIVAR_APP_ID)
#   share/metainfo/ID.metainfo.xml               its AppStream metadata, for software centres
#   share/icons/hicolor/NxN/apps/tessivar.png    its icon in the theme's sizes
#   share/man/man1/tessivar.1.gz                 its manual page
#   share/tessivar/install_manifest.txt          what the install put in place, and
#   share/tessivar/install_folders.txt           the folders it made (for uninstalling)
#
# The record (the last two) is the component "record", which the Debian
# package leaves out: there the package manager keeps the record. The
# package's own files are the component "debian", installed only by it.
# The target tessivar_program builds everything the install needs, and only that.

# The launcher finds the program relative to itself.
tessivar_relative_path(${CMAKE_INSTALL_BINDIR} ${TESSIVAR_INSTALL_PROGRAMDIR} program_from_bindir)
set(PROGRAM_FROM_LAUNCHER ${program_from_bindir}/tessivar)
configure_file(resources/desktop/launcher.sh.in ${CMAKE_BINARY_DIR}/tessivar-launcher @ONLY)

# The menu entry with its texts translated from the catalogue; the command in
# it is set at install time, when the prefix is known.
find_program(MSGFMT_PROGRAM msgfmt REQUIRED)
set(entry_name ${TESSIVAR_APP_ID}.desktop)
set(desktop_entry ${CMAKE_BINARY_DIR}/${entry_name})
set(entry_template ${CMAKE_SOURCE_DIR}/resources/desktop/${entry_name})
add_custom_command(
  OUTPUT ${desktop_entry}
  COMMAND ${MSGFMT_PROGRAM} --desktop --template=${entry_template}
          -l zh_CN -o ${desktop_entry} ${CMAKE_SOURCE_DIR}/lang/zh_CN/tessivar.po
  DEPENDS ${entry_template} ${CMAKE_SOURCE_DIR}/lang/zh_CN/tessivar.po
  COMMENT "Translating the menu entry")

# The AppStream metadata, with the project's addresses; its translations are
# in the file itself.
set(metainfo ${CMAKE_BINARY_DIR}/${TESSIVAR_APP_ID}.metainfo.xml)
configure_file(resources/desktop/${TESSIVAR_APP_ID}.metainfo.xml.in ${metainfo} @ONLY)

# The manual page and the Debian package's change log, compressed as the
# desktop's tools expect them (no time stamp, so that builds repeat).
function(tessivar_compress source compressed)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/${source} > ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    COMMENT "Compressing ${source}")
endfunction()
set(manual_page ${CMAKE_BINARY_DIR}/tessivar.1.gz)
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
tessivar_compress(resources/desktop/tessivar.1 ${manual_page})
tessivar_compress(resources/package/changelog ${changelog})
add_custom_target(tessivar_desktop_files ALL DEPENDS ${desktop_entry} ${manual_page} ${changelog})

add_custom_target(tessivar_program)
add_dependencies(tessivar_program tessivar tessivar_catalogues tessivar_desktop_files)

# The icon in every size tools/draw_pictures.py draws.
file(GLOB icons CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/icons/tessivar-*.png)
set(icon_folders)
foreach(icon IN LISTS icons)
  string(REGEX REPLACE ".*-([0-9]+)\\.png$" "\\1" size ${icon})
  list(APPEND icon_folders ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(locale_folder ${CMAKE_INSTALL_LOCALEDIR}/zh_CN/LC_MESSAGES)
set(menu_folder ${CMAKE_INSTALL_DATADIR}/applications)
set(holidays_folder ${TESSIVAR_INSTALL_DATADIR}/holidays)
set(metainfo_folder ${CMAKE_INSTALL_DATADIR}/metainfo)
set(manual_folder ${CMAKE_INSTALL_MANDIR}/man1)

# First, before anything is copied: which of the folders do not exist yet.
install(CODE "
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallSteps.cmake\")
  tessivar_install_begin(\"${TESSIVAR_INSTALL_DATADIR}\" \"${CMAKE_INSTALL_BINDIR}\"
    \"${TESSIVAR_INSTALL_PROGRAMDIR}\" \"${TESSIVAR_INSTALL_DATADIR}\" \"${locale_folder}\"
    \"${holidays_folder}\" \"${menu_folder}\" \"${metainfo_folder}\"
    \"${manual_folder}\" \"${icon_folders}\")"
  COMPONENT record)

install(TARGETS tessivar DESTINATION ${TESSIVAR_INSTALL_PROGRAMDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/tessivar-launcher DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME tessivar)
install(FILES ${CMAKE_BINARY_DIR}/lang/zh_CN/tessivar.mo DESTINATION ${locale_folder})
install(FILES ${help_documents} DESTINATION ${TESSIVAR_INSTALL_DATADIR})
install(FILES ${TESSIVAR_SHIPPED_HOLIDAYS} DESTINATION ${holidays_folder})
foreach(icon folder IN ZIP_LISTS icons icon_folders)
  install(FILES ${icon} DESTINATION ${folder} RENAME tessivar.png)
endforeach()
install(FILES ${desktop_entry} DESTINATION ${menu_folder})
install(CODE "
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallSteps.cmake\")
  tessivar_install_menu_command(\"${menu_folder}/${entry_name}\"
                                \"${CMAKE_INSTALL_BINDIR}/tessivar\")")
install(FILES ${metainfo} DESTINATION ${metainfo_folder})
install(FILES ${manual_page} DESTINATION ${manual_folder})

# The Debian package's copyright and change log, where Debian keeps them.
install(FILES resources/package/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessivar COMPONENT debian EXCLUDE_FROM_ALL)

# Last: the record of what was put in place.
install(CODE "tessivar_install_end(\"${TESSIVAR_INSTALL_DATADIR}\")" COMPONENT record)
