# Run by `cmake --install` (included by Install.cmake's first install code,
# after InstallFolders.cmake, whose prefix it uses, and before any file is
# copied): larkvane_install_file(), through which the install lays down every
# file, and the digests the last install recorded in installed-files.
#
# A file the shop changed since the last install (its own logo saved over
# tools/mtnS.jpg: content neither the one installed then nor the one now) is
# kept, as larkvane-uninstall keeps it; the new one goes beside it with
# ".new" added, and the install says so.

# The program folder under the prefix chosen at install time.
set(LARKVANE_PROGRAM_DIR "${LARKVANE_INSTALL_DIR}")
cmake_path(ABSOLUTE_PATH LARKVANE_PROGRAM_DIR BASE_DIRECTORY "${prefix}" NORMALIZE)
string(REGEX REPLACE "(.)/$" "\\1" LARKVANE_PROGRAM_DIR "${LARKVANE_PROGRAM_DIR}")

# The digest recorded for each file, by the MD5 of its path from the program folder.
set(recorded_list "$ENV{DESTDIR}${LARKVANE_PROGRAM_DIR}/installed-files")
if(EXISTS "${recorded_list}")
  file(STRINGS "${recorded_list}" recorded_lines REGEX "^file [0-9a-f]+ ")
  foreach(line IN LISTS recorded_lines)
    string(REGEX MATCH "^file ([0-9a-f]+) (.*)$" m "${line}")
    string(MD5 key "${CMAKE_MATCH_2}")
    set(LARKVANE_RECORDED_${key} "${CMAKE_MATCH_1}")
  endforeach()
endif()

# larkvane_install_file(<source> <folder> <kind> [<name>]): installs <source>
# into <folder> (relative to the prefix, or absolute) as <name> (its own name
# when not given). <kind> is FILE, PROGRAM (a script), or BINARY (a program or
# library: run by the system, and stripped when asked, as install(TARGETS)
# lays them).
function(larkvane_install_file source folder kind)
  get_filename_component(name "${source}" NAME)
  if(ARGC GREATER 3)
    set(name "${ARGV3}")
  endif()
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${prefix}" NORMALIZE)
  string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
  set(target "${folder}/${name}")
  set(placed "$ENV{DESTDIR}${target}")
  file(RELATIVE_PATH entry "${LARKVANE_PROGRAM_DIR}" "${target}")
  string(MD5 key "${entry}")
  set(recorded "${LARKVANE_RECORDED_${key}}")
  set(into "${name}")
  if(recorded AND (EXISTS "${placed}" OR IS_SYMLINK "${placed}"))
    set(changed FALSE)
    # A link or a folder in its place is the shop's doing as much as new content.
    if(IS_SYMLINK "${placed}" OR IS_DIRECTORY "${placed}")
      set(changed TRUE)
    else()
      file(SHA256 "${placed}" now)
      file(SHA256 "${source}" new)
      if(NOT now STREQUAL recorded AND NOT now STREQUAL new)
        set(changed TRUE)
      endif()
    endif()
    if(changed)
      set(into "${name}.new")
      message(NOTICE "Kept ${target}: it was changed after the last install; the new one is ${target}.new")
    endif()
  endif()
  set(type FILE)
  if(kind MATCHES "^(PROGRAM|BINARY)$")
    set(type PROGRAM)
  endif()
  file(INSTALL DESTINATION "${folder}" TYPE ${type} RENAME "${into}" FILES "${source}")
  if(CMAKE_INSTALL_DO_STRIP AND kind STREQUAL "BINARY")
    execute_process(COMMAND strip "$ENV{DESTDIR}${folder}/${into}")
  endif()
  # file(INSTALL) noted the file in the install's list of this scope only.
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
