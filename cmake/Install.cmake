# `cmake --install`: the program folder (program, toolbar library, tools,
# support files) in one folder under the prefix, a desktop entry that starts
# it, `larkvane` and `larkvane-extractor` commands in <prefix>/bin, and
# larkvane-uninstall in the program folder, which removes it all again.
#
# The folder is <prefix>/lib/larkvane, a private program folder as
# /usr/lib/firefox is: the program finds its support files beside itself, so
# they cannot be spread over bin/, share/ and etc/. The shop's own files (the
# database, larkvane.ini, the extractor's stock) live beside the program too,
# unless the install names a folder of the shop's own for them: a machine
# shared by several accounts keeps the program folder the administrator's
# alone and gives the shop that folder (README). That folder belongs to the
# install, not to the build, so it is given when installing:
# LARKVANE_SHOP_FOLDER=<folder> cmake --install ... (scripts/install --shop-folder).
set(LARKVANE_INSTALL_DIR "lib/larkvane" CACHE STRING "Program folder, relative to the install prefix")
find_program(LARKVANE_STRIP NAMES strip)

# What the install lays down, a file a line: kind|source|folder|name, the
# folder relative to the prefix or <program> for the program folder; the kind
# FILE, PROGRAM (a script) or BINARY (a program or library, stripped). The
# programs and the toolbar library as install(TARGETS) would lay them (none
# carries a run path to change), then the uninstaller and the support files as
# a build copies them beside the program, without the demo PIN files: a shop
# must not find cards it could print by mistake.
set(larkvane_files
  "BINARY|$<TARGET_FILE:Larkvane>|<program>|Larkvane"
  "BINARY|$<TARGET_FILE:larkvane-newdb>|<program>|larkvane-newdb"
  "BINARY|$<TARGET_FILE:larkvane-extractor>|<program>|larkvane-extractor"
  "BINARY|$<TARGET_FILE:QuennToolbar>|<program>|$<TARGET_FILE_NAME:QuennToolbar>"
  "PROGRAM|${CMAKE_SOURCE_DIR}/cmake/larkvane-uninstall|<program>|larkvane-uninstall"
  "FILE|${CMAKE_SOURCE_DIR}/data/fc.avi|<program>|fc.avi"
  "FILE|${CMAKE_SOURCE_DIR}/data/ZAVPellarineManual.pdf|<program>|ZAVPellarineManual.pdf")
file(GLOB larkvane_logos CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/tools/*)
foreach(logo IN LISTS larkvane_logos)
  get_filename_component(name "${logo}" NAME)
  list(APPEND larkvane_files "FILE|${logo}|<program>/tools|${name}")
endforeach()
# The program's icon in the icon theme, for the desktop entry (the windows
# carry it built in).
list(APPEND larkvane_files "FILE|${CMAKE_SOURCE_DIR}/data/icons/larkvane.svg|share/icons/hicolor/scalable/apps|larkvane.svg")
file(GLOB larkvane_icon_pngs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/icons/larkvane-*.png)
foreach(png IN LISTS larkvane_icon_pngs)
  string(REGEX REPLACE ".*larkvane-([0-9]+)\\.png$" "\\1" size ${png})
  list(APPEND larkvane_files "FILE|${png}|share/icons/hicolor/${size}x${size}/apps|larkvane.png")
endforeach()
string(REPLACE ";" "\n" larkvane_files "${larkvane_files}")
set(larkvane_file_table "${CMAKE_BINARY_DIR}/larkvane-install-files.txt")
file(GENERATE OUTPUT "${larkvane_file_table}" CONTENT "${larkvane_files}\n")

# The install itself is cmake/InstallRun.cmake, which the install tests run
# too (with files of their own). The desktop entry and the commands name the
# installed program by its final path, so they are made at install time.
install(CODE "
  set(LARKVANE_INSTALL_DIR \"${LARKVANE_INSTALL_DIR}\")
  set(LARKVANE_FILES \"${larkvane_file_table}\")
  set(LARKVANE_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/cmake/larkvane.desktop.in\")
  set(LARKVANE_SHOP_FOLDER \"\$ENV{LARKVANE_SHOP_FOLDER}\")
  set(LARKVANE_STRIP \"${LARKVANE_STRIP}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallRun.cmake\")
")
