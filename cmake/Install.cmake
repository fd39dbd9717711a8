# What `cmake --install` puts where, in the desktop's usual places:
#
#   bin/tessivar                                 the launcher (the command and the menu entry's)
#   libexec/tessivar/tessivar                    the program
#   share/locale/zh_CN/LC_MESSAGES/tessivar.mo   its Chinese catalogue
#   share/tessivar/tessivar.html                 its help document
#   share/tessivar/holidays/cn-public-holidays.ics  China's public holidays, 2004 on
#   share/applications/tessivar.desktop          the menu entry
#   share/icons/hicolor/NxN/apps/tessivar.png    its icon in the theme's sizes
#   share/tessivar/install_manifest.txt          what the install put in place, and
#   share/tessivar/install_folders.txt           the folders it made (for uninstalling)
#
# The target tessivar_program builds everything the install needs, and only that.

# The launcher finds the program relative to itself.
tessivar_relative_path(${CMAKE_INSTALL_BINDIR} ${TESSIVAR_INSTALL_PROGRAMDIR} program_from_bindir)
set(PROGRAM_FROM_LAUNCHER ${program_from_bindir}/tessivar)
configure_file(resources/desktop/launcher.sh.in ${CMAKE_BINARY_DIR}/tessivar-launcher @ONLY)

# The menu entry with its texts translated from the catalogue; the command in
# it is set at install time, when the prefix is known.
find_program(MSGFMT_PROGRAM msgfmt REQUIRED)
set(desktop_entry ${CMAKE_BINARY_DIR}/tessivar.desktop)
add_custom_command(
  OUTPUT ${desktop_entry}
  COMMAND ${MSGFMT_PROGRAM} --desktop --template=${CMAKE_SOURCE_DIR}/resources/desktop/tessivar.desktop
          -l zh_CN -o ${desktop_entry} ${CMAKE_SOURCE_DIR}/lang/zh_CN/tessivar.po
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/desktop/tessivar.desktop ${CMAKE_SOURCE_DIR}/lang/zh_CN/tessivar.po
  COMMENT "Translating the menu entry")
add_custom_target(tessivar_desktop_entry ALL DEPENDS ${desktop_entry})

add_custom_target(tessivar_program)
add_dependencies(tessivar_program tessivar tessivar_catalogues tessivar_desktop_entry)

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

# First, before anything is copied: which of the folders do not exist yet.
install(CODE "
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallSteps.cmake\")
  tessivar_install_begin(\"${TESSIVAR_INSTALL_DATADIR}\" \"${CMAKE_INSTALL_BINDIR}\"
    \"${TESSIVAR_INSTALL_PROGRAMDIR}\" \"${TESSIVAR_INSTALL_DATADIR}\" \"${locale_folder}\"
    \"${menu_folder}\" \"${holidays_folder}\" \"${icon_folders}\")")

install(TARGETS tessivar DESTINATION ${TESSIVAR_INSTALL_PROGRAMDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/tessivar-launcher DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME tessivar)
install(FILES ${CMAKE_BINARY_DIR}/lang/zh_CN/tessivar.mo DESTINATION ${locale_folder})
install(FILES resources/help/tessivar.html DESTINATION ${TESSIVAR_INSTALL_DATADIR})
install(FILES resources/holidays/cn-public-holidays.ics DESTINATION ${holidays_folder})
foreach(icon folder IN ZIP_LISTS icons icon_folders)
  install(FILES ${icon} DESTINATION ${folder} RENAME tessivar.png)
endforeach()
install(FILES ${desktop_entry} DESTINATION ${menu_folder})
install(CODE "
  tessivar_install_menu_command(\"${menu_folder}/tessivar.desktop\"
                                \"${CMAKE_INSTALL_BINDIR}/tessivar\")")

# Last: the record of what was put in place.
install(CODE "tessivar_install_end(\"${TESSIVAR_INSTALL_DATADIR}\")")
