# The install, run by `cmake --install` (Install.cmake) and by the install
# tests (`cmake -P`, with files of their own). It reads:
#   CMAKE_INSTALL_PREFIX       the prefix (a relative one from the folder it runs in)
#   LARKVANE_INSTALL_DIR       the program folder, relative to the prefix, or absolute
#   LARKVANE_FILES             the table of files (Install.cmake says its form)
#   LARKVANE_DESKTOP_TEMPLATE  the desktop entry, to be filled in with the program's path
#   LARKVANE_SHOP_FOLDER       the shop's folder of a shared install; empty: as the last
#                              install left it (beside the program when it named none)
#   LARKVANE_STRIP             the strip command for programs and libraries
# and lays down the program folder, the desktop entry, the commands in
# <prefix>/bin, and installed-files, the list larkvane-uninstall reads.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()
include("${CMAKE_CURRENT_LIST_DIR}/InstallTrust.cmake")

# The prefix, and the program folder within it, as they really lie: a prefix
# reached through a link (a versioned /opt/larkvane-2 behind /opt/current) is
# recorded as the folder it is, so that removing one version later finds its
# own places, wherever the link leads by then. The desktop entry names the
# program through the prefix as given, as the desktop should start it.
function(larkvane_real_path path out)
  set(rest "")
  set(p "${path}")
  while(NOT EXISTS "$ENV{DESTDIR}${p}" AND NOT p STREQUAL "/")
    cmake_path(GET p FILENAME name)
    set(rest "/${name}${rest}")
    cmake_path(GET p PARENT_PATH p)
  endwhile()
  if("$ENV{DESTDIR}" STREQUAL "")
    file(REAL_PATH "${p}" p)
  endif()
  string(REGEX REPLACE "/$" "" p "${p}")
  set(${out} "${p}${rest}" PARENT_SCOPE)
endfunction()

# larkvane_relative(<out> <from> <to>): the path from folder <from> to <to>,
# without the slash file(RELATIVE_PATH) leaves after "..", "." for the same.
function(larkvane_relative out from to)
  file(RELATIVE_PATH path "${from}" "${to}")
  string(REGEX REPLACE "/$" "" path "${path}")
  if(path STREQUAL "")
    set(path ".")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

set(given_prefix "${CMAKE_INSTALL_PREFIX}")
cmake_path(ABSOLUTE_PATH given_prefix BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
string(REGEX REPLACE "(.)/$" "\\1" given_prefix "${given_prefix}")
set(given_program_dir "${LARKVANE_INSTALL_DIR}")
cmake_path(ABSOLUTE_PATH given_program_dir BASE_DIRECTORY "${given_prefix}" NORMALIZE)
string(REGEX REPLACE "(.)/$" "\\1" given_program_dir "${given_program_dir}")
larkvane_real_path("${given_prefix}" prefix)
larkvane_real_path("${given_program_dir}" LARKVANE_PROGRAM_DIR)
set(program_dir "${LARKVANE_PROGRAM_DIR}")
set(bin_dir "${prefix}/bin")
set(desktop_dir "${prefix}/share/applications")

# The Exec line quotes the path; these characters would need escapes that
# some desktops read differently, so such a folder is refused outright.
set(program "${given_program_dir}/Larkvane")
if(program MATCHES "[\"`$\\\\%\n]")
  larkvane_refuse("no desktop entry can be made for a folder whose path holds \", `, $, \\ or %: ${given_program_dir}")
endif()

# The files, each in its folder; the folders the install writes into.
file(STRINGS "${LARKVANE_FILES}" rows REGEX "^[A-Z]+\\|")
set(files "")
set(folders "${program_dir}" "${bin_dir}" "${desktop_dir}")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 kind)
  list(GET fields 1 source)
  list(GET fields 2 folder)
  list(GET fields 3 name)
  if(folder MATCHES "^<program>(.*)$")
    set(folder "${program_dir}${CMAKE_MATCH_1}")
  else()
    cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${prefix}" NORMALIZE)
    string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
  endif()
  list(APPEND files "${kind}|${source}|${folder}|${name}")
  list(APPEND folders "${folder}")
endforeach()
list(REMOVE_DUPLICATES folders)

# The shop's folder: named for this install, or as the last install left it.
set(shop_file "${program_dir}/shop-folder")
set(shop_folder "${LARKVANE_SHOP_FOLDER}")
set(earlier_shop "")
if(EXISTS "$ENV{DESTDIR}${shop_file}" AND NOT IS_SYMLINK "$ENV{DESTDIR}${shop_file}")
  file(STRINGS "$ENV{DESTDIR}${shop_file}" earlier_shop LIMIT_COUNT 1)
endif()
if(shop_folder)
  cmake_path(NORMAL_PATH shop_folder)
  string(REGEX REPLACE "(.)/$" "\\1" shop_folder "${shop_folder}")
  if(NOT IS_ABSOLUTE "${shop_folder}")
    larkvane_refuse("the shop's folder must be a full path, not ${shop_folder}")
  endif()
  larkvane_real_path("${shop_folder}" real_shop)
  cmake_path(IS_PREFIX program_dir "${real_shop}" NORMALIZE within)
  if(within)
    larkvane_refuse("the shop's folder ${shop_folder} lies in the program folder "
                        "${program_dir}, which only the account installing may change.")
  endif()
  # One home for the shop's files: another folder, while the one named before
  # is still there, would leave the database and the extractor's stock behind.
  if(earlier_shop AND NOT earlier_shop STREQUAL shop_folder AND EXISTS "$ENV{DESTDIR}${earlier_shop}")
    larkvane_refuse("this install keeps the shop's files in ${earlier_shop}, "
                        "not ${shop_folder}. To move them, move that folder itself (mv ${earlier_shop} "
                        "${shop_folder}) and install again.")
  endif()
endif()

# Before anything is written: what it reads and where it writes, no other
# account can change.
set(checked "")
foreach(folder IN LISTS folders)
  list(APPEND checked "$ENV{DESTDIR}${folder}")
endforeach()
set(read_files "${program_dir}/installed-files" "${shop_file}")
foreach(read_file IN LISTS read_files)
  if(EXISTS "$ENV{DESTDIR}${read_file}" OR IS_SYMLINK "$ENV{DESTDIR}${read_file}")
    list(APPEND checked "$ENV{DESTDIR}${read_file}")
  endif()
endforeach()
larkvane_require_trusted(${checked})
foreach(read_file IN LISTS read_files)
  if(IS_SYMLINK "$ENV{DESTDIR}${read_file}" OR IS_DIRECTORY "$ENV{DESTDIR}${read_file}")
    larkvane_refuse("${read_file} is not the plain file an install writes.")
  endif()
endforeach()

# The folders that are not there yet (and those above them, up to the
# prefix) are the install's own: larkvane-uninstall removes them again once
# empty. A folder that was there before is never removed.
set(new_folders "")
foreach(folder IN LISTS folders)
  while(NOT EXISTS "$ENV{DESTDIR}${folder}")
    list(APPEND new_folders "${folder}")
    if(folder STREQUAL prefix OR folder STREQUAL "/")
      break()
    endif()
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES new_folders)
list(REVERSE new_folders)
list(SORT new_folders)
foreach(folder IN LISTS new_folders)
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${folder}")
  # Whatever the umask: a folder others may write is one this install would
  # refuse the next time.
  file(CHMOD "$ENV{DESTDIR}${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                  WORLD_READ WORLD_EXECUTE)
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/InstallFile.cmake")
foreach(entry IN LISTS files)
  string(REPLACE "|" ";" fields "${entry}")
  larkvane_install_file(${fields})
endforeach()

# The desktop entry, for the program folder under the prefix as given.
set(LARKVANE_EXEC "\"${program}\"")
# The entry names the program by this path: after the prefix is moved the
# desktop hides the entry (TryExec) rather than offer one that fails, until
# an install into the new prefix writes it again (README).
set(LARKVANE_TRY_EXEC "${program}")
set(made "$ENV{DESTDIR}${program_dir}/.larkvane.desktop.made")
file(REMOVE "${made}")
configure_file("${LARKVANE_DESKTOP_TEMPLATE}" "${made}" @ONLY)
larkvane_install_file(FILE "${made}" "${desktop_dir}" larkvane.desktop)
file(REMOVE "${made}")

# <prefix>/bin/larkvane and larkvane-extractor: relative links, so the prefix
# can be moved whole. Each program finds its folder through the link (it
# reads its own path).
foreach(pair "larkvane;Larkvane" "larkvane-extractor;larkvane-extractor")
  list(GET pair 0 command)
  list(GET pair 1 file)
  larkvane_relative(text "${bin_dir}" "${program_dir}/${file}")
  larkvane_install_link("${text}" "${bin_dir}/${command}")
endforeach()

# shop-folder: where the program finds the shop's files (a shared install).
if(shop_folder)
  set(made "$ENV{DESTDIR}${program_dir}/.shop-folder.made")
  file(WRITE "${made}" "${shop_folder}\n")
  larkvane_install_file(FILE "${made}" "${program_dir}" shop-folder)
  file(REMOVE "${made}")
  if(NOT IS_DIRECTORY "$ENV{DESTDIR}${shop_folder}")
    message(NOTICE "The shop's files (its database, larkvane.ini) go in ${shop_folder}, which is not there yet: "
                   "make it, for the shop's account alone (README: Installing).")
  endif()
endif()

# installed-files: what the install put in place, as paths from the program
# folder, so the list still holds when the prefix is moved:
#   file <sha256> <path>   a file, removed only while it still has that content
#   link <sha256> <path>   a command, removed only while it still leads where
#                          the install made it lead (the SHA-256 of its text)
#   folder <path>          a folder the install made, removed once empty
# An update keeps what an earlier install listed and was not installed again,
# so removing it takes that too; the folders stay those the first install made.
set(list_file "$ENV{DESTDIR}${program_dir}/installed-files")
set(earlier "")
if(EXISTS "${list_file}")
  file(STRINGS "${list_file}" earlier REGEX "^(file [0-9a-f]+|link [0-9a-f]+|link|folder) ")
endif()
get_property(entries GLOBAL PROPERTY LARKVANE_INSTALLED)
get_property(installed GLOBAL PROPERTY LARKVANE_INSTALLED_PATHS)
set(paths "")
foreach(path IN LISTS installed)
  larkvane_relative(entry "${program_dir}" "${path}")
  list(APPEND paths "${entry}")
endforeach()
foreach(folder IN LISTS new_folders)
  larkvane_relative(entry "${program_dir}" "${folder}")
  list(APPEND entries "folder ${entry}")
endforeach()
foreach(line IN LISTS earlier)
  string(REGEX REPLACE "^(file [0-9a-f]+|link [0-9a-f]+|link|folder) " "" entry "${line}")
  list(FIND paths "${entry}" again)
  if(line MATCHES "^folder " OR again EQUAL -1)
    list(APPEND entries "${line}")
  endif()
endforeach()
list(REMOVE_DUPLICATES entries)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${program_dir}/installed-files")
larkvane_relative(prefix_entry "${program_dir}" "${prefix}")
larkvane_relative(home_entry "${prefix}" "${program_dir}")
string(REPLACE ";" "\n" entries "${entries}")
message(STATUS "Installing: ${list_file}")
# Written last and not listed in itself: larkvane-uninstall removes it when
# it is done. Renamed into place, never written through a link.
file(WRITE "${list_file}.larkvane-install"
     "# What the install put in place, from this folder; larkvane-uninstall removes it.\n"
     "installed-into=${prefix}\nprefix=${prefix_entry}\nhome=${home_entry}\n${entries}\n")
file(CHMOD "${list_file}.larkvane-install" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(RENAME "${list_file}.larkvane-install" "${list_file}")
