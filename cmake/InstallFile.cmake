# Included by InstallRun.cmake, once the places are known (LARKVANE_PROGRAM_DIR,
# and the list of the last install, already checked): larkvane_install_file()
# and larkvane_install_link(), through which the install lays down every file
# and command, and the record of what the last install put where.
#
# One rule for every name the install writes, a file, a command or the desktop
# entry: it replaces only what it put there itself and nobody changed since.
# A file the shop changed since the last install (its own logo saved over
# tools/mtnS.jpg), a link the shop put in place of a file or a command, and a
# file of another program there before the first install are kept, as
# larkvane-uninstall keeps them; the new one goes beside it with ".new" added,
# and the install says so. Nothing is written through a link: each file is made
# under a name of its own and renamed into place.

# What the last install recorded for each name, by the MD5 of its path from
# the program folder: "file;<sha256>", "link;<sha256 of the link's text>", or
# "link;" (a list of an older install, which recorded no text).
set(recorded_list "$ENV{DESTDIR}${LARKVANE_PROGRAM_DIR}/installed-files")
if(EXISTS "${recorded_list}")
  file(STRINGS "${recorded_list}" recorded_lines REGEX "^(file|link) ")
  foreach(line IN LISTS recorded_lines)
    if(line MATCHES "^(file|link) ([0-9a-f]+) (.*)$")
      string(MD5 key "${CMAKE_MATCH_3}")
      set(LARKVANE_RECORDED_${key} "${CMAKE_MATCH_1};${CMAKE_MATCH_2}")
    elseif(line MATCHES "^link (.*)$")
      string(MD5 key "${CMAKE_MATCH_1}")
      set(LARKVANE_RECORDED_${key} "link;")
    endif()
  endforeach()
endif()

# larkvane_claim(<target> <kind> <digest> <out>): the name the new file or
# link for <target> (a path without DESTDIR) goes under: <target> itself when
# nothing is there or what is there is the install's own as it left it (or
# already the new one), else <target>.new; empty when that is another's too.
# <kind> is file or link; <digest> the SHA-256 of the new content or link text.
function(larkvane_claim target kind digest out)
  set(placed "$ENV{DESTDIR}${target}")
  larkvane_relative(entry "${LARKVANE_PROGRAM_DIR}" "${target}")
  string(MD5 key "${entry}")
  set(recorded "${LARKVANE_RECORDED_${key}}")
  set(${out} "${target}" PARENT_SCOPE)
  if(NOT EXISTS "${placed}" AND NOT IS_SYMLINK "${placed}")
    return()
  endif()
  set(now "")
  if(IS_SYMLINK "${placed}")
    file(READ_SYMLINK "${placed}" text)
    string(SHA256 now "${text}")
    set(now "link;${now}")
  elseif(NOT IS_DIRECTORY "${placed}")
    file(SHA256 "${placed}" now)
    set(now "file;${now}")
  endif()
  if(now STREQUAL "${kind};${digest}" OR (recorded AND now STREQUAL recorded))
    return()
  endif()
  # A command of an older install, recorded without its text, is its own
  # while it leads into the program folder.
  if(recorded STREQUAL "link;" AND IS_SYMLINK "${placed}")
    file(REAL_PATH "${placed}" leads)
    cmake_path(IS_PREFIX LARKVANE_PROGRAM_DIR "${leads}" NORMALIZE inside)
    if(inside)
      return()
    endif()
  endif()
  if(recorded)
    set(why "it was changed after the last install")
    if(IS_SYMLINK "${placed}")
      set(why "a link was put in its place after the last install")
    endif()
  else()
    set(why "it was there before Larkvane was installed, so it is another program's or the shop's")
  endif()
  # The .new name is the install's own scratch: written over while the list
  # has it, never when someone else's file stands there.
  larkvane_relative(new_entry "${LARKVANE_PROGRAM_DIR}" "${target}.new")
  string(MD5 new_key "${new_entry}")
  if((EXISTS "$ENV{DESTDIR}${target}.new" OR IS_SYMLINK "$ENV{DESTDIR}${target}.new")
     AND NOT LARKVANE_RECORDED_${new_key})
    message(WARNING "Not installed: ${target}: ${why}, and ${target}.new, where the new one would go, is not the "
                    "install's either. Move one of them away and install again.")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  message(NOTICE "Kept ${target}: ${why}; the new one is ${target}.new")
  set(${out} "${target}.new" PARENT_SCOPE)
endfunction()

# Notes what was put where: the list of this install (installed-files) and
# CMake's own (install_manifest.txt).
function(larkvane_record path line)
  set_property(GLOBAL APPEND PROPERTY LARKVANE_INSTALLED "${line}")
  set_property(GLOBAL APPEND PROPERTY LARKVANE_INSTALLED_PATHS "${path}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${path}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# larkvane_install_file(<kind> <source> <folder> <name>): installs <source>
# into <folder> (a full path without DESTDIR) as <name>. <kind> is FILE,
# PROGRAM (a script), or BINARY (a program or library: run by the system,
# and stripped).
function(larkvane_install_file kind source folder name)
  set(dir "$ENV{DESTDIR}${folder}")
  # Made under a name of its own (nobody else can write here: checked), so
  # what is renamed into place is whole and the digest is of what lies there.
  set(made "${dir}/.${name}.larkvane-install")
  file(REMOVE "${made}")
  file(COPY_FILE "${source}" "${made}")
  if(kind STREQUAL "BINARY" AND LARKVANE_STRIP)
    execute_process(COMMAND "${LARKVANE_STRIP}" "${made}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${LARKVANE_STRIP} could not strip ${source}")
    endif()
  endif()
  if(kind MATCHES "^(PROGRAM|BINARY)$")
    file(CHMOD "${made}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                     WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${made}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  file(SHA256 "${made}" digest)
  larkvane_claim("${folder}/${name}" file "${digest}" into)
  if(NOT into)
    file(REMOVE "${made}")
    return()
  endif()
  message(STATUS "Installing: $ENV{DESTDIR}${into}")
  file(RENAME "${made}" "$ENV{DESTDIR}${into}")
  larkvane_relative(entry "${LARKVANE_PROGRAM_DIR}" "${into}")
  larkvane_record("${into}" "file ${digest} ${entry}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# larkvane_install_link(<text> <path>): makes the link <path> (a full path
# without DESTDIR) leading to <text>.
function(larkvane_install_link text path)
  string(SHA256 digest "${text}")
  larkvane_claim("${path}" link "${digest}" into)
  if(NOT into)
    return()
  endif()
  get_filename_component(dir "$ENV{DESTDIR}${into}" DIRECTORY)
  get_filename_component(name "${into}" NAME)
  set(made "${dir}/.${name}.larkvane-install")
  file(REMOVE "${made}")
  message(STATUS "Installing: $ENV{DESTDIR}${into} -> ${text}")
  file(CREATE_LINK "${text}" "${made}" SYMBOLIC)
  file(RENAME "${made}" "$ENV{DESTDIR}${into}")
  larkvane_relative(entry "${LARKVANE_PROGRAM_DIR}" "${into}")
  larkvane_record("${into}" "link ${digest} ${entry}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
