# Steps of `cmake --install` beyond copying files (included by the install
# script, see Install.cmake): the menu entry's command names the launcher where
# it was installed, and the install leaves a record of the files it put in
# place and the folders it made, so that scripts/install.sh --uninstall removes
# exactly those. Paths in the record are relative to the prefix.

# Where files are written: the prefix, under a staging DESTDIR if one is set.
macro(tessivar_install_root var)
  set(${var} "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
endmacro()

# Lines of a record file, keeping only paths that stay inside the prefix.
function(tessivar_read_record file out)
  set(paths)
  if(EXISTS "${file}")
    file(STRINGS "${file}" lines)
    foreach(path IN LISTS lines)
      if(NOT path MATCHES "^/|(^|/)\\.\\.(/|$)" AND NOT path STREQUAL "")
        list(APPEND paths "${path}")
      endif()
    endforeach()
  endif()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# Before anything is copied: notes which of `folders` (and their parents) do
# not exist yet, adding to what an earlier install made, and what that
# install put in place.
function(tessivar_install_begin record)
  tessivar_install_root(root)
  tessivar_read_record("${root}/${record}/install_folders.txt" made)
  tessivar_read_record("${root}/${record}/install_manifest.txt" previous)
  foreach(folder IN LISTS ARGN)
    while(NOT folder STREQUAL "")
      if(NOT IS_DIRECTORY "${root}/${folder}")
        list(APPEND made "${folder}")
      endif()
      cmake_path(GET folder PARENT_PATH folder)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES made)
  set(TESSIVAR_MADE_FOLDERS "${made}" PARENT_SCOPE)
  set(TESSIVAR_PREVIOUS_FILES "${previous}" PARENT_SCOPE)
endfunction()

# The menu entry starts the launcher by its full path (no PATH needed, as for
# ~/.local/bin before the next login), quoted as the entry's format wants.
function(tessivar_install_menu_command entry launcher)
  tessivar_install_root(root)
  set(command "${CMAKE_INSTALL_PREFIX}/${launcher}")
  if(command MATCHES "[\n\r]")
    message(FATAL_ERROR "The install prefix cannot hold a line break: ${CMAKE_INSTALL_PREFIX}")
  endif()
  # Inside quotes: \ " ` $ take a backslash; then, as in every string value,
  # each backslash is doubled; % is %%.
  string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" command "${command}")
  string(REPLACE "\\" "\\\\" command "${command}")
  string(REPLACE "%" "%%" command "${command}")
  file(READ "${root}/${entry}" text)
  string(REPLACE "@LAUNCHER@" "\"${command}\"" text "${text}")
  file(WRITE "${root}/${entry}" "${text}")
endfunction()

# After everything is copied: removes what an earlier install put in place
# that this one did not, and writes the record.
function(tessivar_install_end record)
  tessivar_install_root(root)
  set(files)
  foreach(path IN LISTS CMAKE_INSTALL_MANIFEST_FILES)  # named without DESTDIR
    file(RELATIVE_PATH path "${CMAKE_INSTALL_PREFIX}" "${path}")
    list(APPEND files "${path}")
  endforeach()
  set(manifest "${record}/install_manifest.txt")
  set(folders "${record}/install_folders.txt")
  list(APPEND files "${manifest}" "${folders}")
  list(REMOVE_DUPLICATES files)

  foreach(path IN LISTS TESSIVAR_PREVIOUS_FILES)
    list(FIND files "${path}" kept)  # (no IN_LIST: install scripts run with old policies)
    if(kept EQUAL -1)
      message(STATUS "Removing: ${root}/${path}")
      file(REMOVE "${root}/${path}")
    endif()
  endforeach()

  list(JOIN files "\n" text)
  file(WRITE "${root}/${manifest}" "${text}\n")
  list(JOIN TESSIVAR_MADE_FOLDERS "\n" text)
  file(WRITE "${root}/${folders}" "${text}\n")
  message(STATUS "Recorded: ${root}/${manifest}")
  # CMake's own manifest in the build folder lists them too.
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES}
      "${CMAKE_INSTALL_PREFIX}/${manifest}" "${CMAKE_INSTALL_PREFIX}/${folders}" PARENT_SCOPE)
endfunction()
