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
      string(REGEX REPLACE "\r$" "" path "${path}")  # a record edited on Windows
      if(NOT path MATCHES "^/|(^|/)\\.\\.(/|$)" AND NOT path STREQUAL "")
        list(APPEND paths "${path}")
      endif()
    endforeach()
  endif()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# Removes the file `path` (relative to `root`) where its folder's real path
# lies inside the real `root`: never through a symbolic link out of it, never
# a link or a folder that has taken the file's place.
function(tessivar_remove_inside root path)
  cmake_path(GET path PARENT_PATH parent)
  cmake_path(GET path FILENAME name)
  if(NOT IS_DIRECTORY "${root}/${parent}")
    return()
  endif()
  file(REAL_PATH "${root}" real_root)
  file(REAL_PATH "${root}/${parent}" folder)
  cmake_path(IS_PREFIX real_root "${folder}" NORMALIZE inside)
  set(target "${folder}/${name}")
  if(NOT inside)
    message(STATUS "Not removed: ${root}/${path}: it lies outside ${root}, through a symbolic link.")
  elseif(IS_SYMLINK "${target}" OR IS_DIRECTORY "${target}")
    message(STATUS "Not removed: ${root}/${path}: no longer the file an install put there.")
  elseif(EXISTS "${target}")
    message(STATUS "Removing: ${target}")
    file(REMOVE "${target}")
  endif()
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
# ~/.local/bin before the next login), quoted as the entry's format wants
# where the path holds one of the format's reserved characters.
function(tessivar_install_menu_command entry launcher)
  tessivar_install_root(root)
  set(command "${CMAKE_INSTALL_PREFIX}/${launcher}")
  if(command MATCHES "[\n\r]")
    message(FATAL_ERROR "The install prefix cannot hold a line break: ${CMAKE_INSTALL_PREFIX}")
  endif()
  if(command MATCHES "[] \t\"'\\><~|&;$*?#()`[]")
    # Inside quotes: \ " ` $ take a backslash.
    string(REGEX REPLACE "([\\\"`$])" "\\\\\\1" command "${command}")
    set(command "\"${command}\"")
  endif()
  # Then, as in every string value, each backslash is doubled; % is %%.
  string(REPLACE "\\" "\\\\" command "${command}")
  string(REPLACE "%" "%%" command "${command}")
  file(READ "${root}/${entry}" text)
  string(REPLACE "@LAUNCHER@" "${command}" text "${text}")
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
      tessivar_remove_inside("${root}" "${path}")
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
