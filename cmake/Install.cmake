# `cmake --install`: the whole program folder (program, toolbar library, tools,
# support files) in one folder under the prefix, a desktop entry that starts
# it, `larkvane` and `larkvane-extractor` commands in <prefix>/bin, and
# larkvane-uninstall in the program folder, which removes it all again.
#
# The folder is <prefix>/lib/larkvane, a private program folder as
# /usr/lib/firefox is: the program finds its database, settings and support
# files beside itself, so they cannot be spread over bin/, share/ and etc/.
# The database and larkvane.ini are written there by the shop's user, so the
# folder must be theirs: install into the user's own prefix (~/.local), or
# hand the folder to the user after a system-wide install (README).
set(LARKVANE_INSTALL_DIR "lib/larkvane" CACHE STRING "Program folder, relative to the install prefix")

# The folders the install puts files in. The first install rule notes which
# of them (and of the folders above them, up to the prefix) do not exist yet:
# those are the install's own, and larkvane-uninstall removes them again once
# empty. A folder that was there before is never removed.
set(larkvane_folders "${LARKVANE_INSTALL_DIR}/tools" bin share/applications share/icons/hicolor/scalable/apps)
file(GLOB larkvane_icon_pngs ${CMAKE_SOURCE_DIR}/data/icons/larkvane-*.png)
foreach(png IN LISTS larkvane_icon_pngs)
  string(REGEX REPLACE ".*larkvane-([0-9]+)\\.png$" "\\1" size ${png})
  list(APPEND larkvane_folders share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(CODE "
  set(LARKVANE_FOLDERS \"${larkvane_folders}\")
  set(LARKVANE_INSTALL_DIR \"${LARKVANE_INSTALL_DIR}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallFolders.cmake\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallFile.cmake\")
")

# Every file goes through larkvane_install_file (InstallFile.cmake), which
# keeps one the shop changed since the last install and puts the new one
# beside it: the programs and the toolbar library as install(TARGETS) would
# lay them (none carries a run path to change), then the uninstaller and the
# support files as a build copies them beside the program, without the demo
# PIN files: a shop must not find cards it could print by mistake.
set(larkvane_files
  "$<TARGET_FILE:Larkvane>|${LARKVANE_INSTALL_DIR}|BINARY"
  "$<TARGET_FILE:larkvane-newdb>|${LARKVANE_INSTALL_DIR}|BINARY"
  "$<TARGET_FILE:larkvane-extractor>|${LARKVANE_INSTALL_DIR}|BINARY"
  "$<TARGET_FILE:QuennToolbar>|${LARKVANE_INSTALL_DIR}|BINARY"
  "${CMAKE_SOURCE_DIR}/cmake/larkvane-uninstall|${LARKVANE_INSTALL_DIR}|PROGRAM"
  "${CMAKE_SOURCE_DIR}/data/fc.avi|${LARKVANE_INSTALL_DIR}|FILE"
  "${CMAKE_SOURCE_DIR}/data/ZAVPellarineManual.pdf|${LARKVANE_INSTALL_DIR}|FILE")
file(GLOB larkvane_logos CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/tools/*)
foreach(logo IN LISTS larkvane_logos)
  list(APPEND larkvane_files "${logo}|${LARKVANE_INSTALL_DIR}/tools|FILE")
endforeach()
# The program's icon in the icon theme, for the desktop entry (the windows
# carry it built in).
if(EXISTS ${CMAKE_SOURCE_DIR}/data/icons/larkvane.svg)
  list(APPEND larkvane_files "${CMAKE_SOURCE_DIR}/data/icons/larkvane.svg|share/icons/hicolor/scalable/apps|FILE")
endif()
foreach(png IN LISTS larkvane_icon_pngs)
  string(REGEX REPLACE ".*larkvane-([0-9]+)\\.png$" "\\1" size ${png})
  list(APPEND larkvane_files "${png}|share/icons/hicolor/${size}x${size}/apps|FILE|larkvane.png")
endforeach()
foreach(entry IN LISTS larkvane_files)
  string(REPLACE "|" "\" \"" args "${entry}")
  install(CODE "larkvane_install_file(\"${args}\")")
endforeach()

# The desktop entry and the commands name the installed program by its final
# path, so they are made when the prefix is known: at install time. This runs
# last, so the list of what was installed is whole.
install(CODE "
  set(LARKVANE_INSTALL_DIR \"${LARKVANE_INSTALL_DIR}\")
  set(LARKVANE_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/cmake/larkvane.desktop.in\")
  set(LARKVANE_DESKTOP_SCRATCH \"${CMAKE_BINARY_DIR}/install-scratch\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallLaunchers.cmake\")
")
