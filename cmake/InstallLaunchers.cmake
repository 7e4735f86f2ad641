# Run by `cmake --install`, after every other file is in place: writes the
# desktop entry and the <prefix>/bin commands for the program folder under the
# prefix chosen at install time, and the list of everything installed that
# larkvane-uninstall reads.
# A relative --prefix is taken from the folder cmake --install runs in, as the
# installed files are; the desktop needs absolute paths.
set(prefix "${CMAKE_INSTALL_PREFIX}")
cmake_path(ABSOLUTE_PATH prefix BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
set(program_dir "${LARKVANE_INSTALL_DIR}")
cmake_path(ABSOLUTE_PATH program_dir BASE_DIRECTORY "${prefix}" NORMALIZE)
string(REGEX REPLACE "/$" "" program_dir "${program_dir}")
set(program "${program_dir}/Larkvane")

# The Exec line quotes the path; these characters would need escapes that
# some desktops read differently, so such a folder is refused outright.
if(program MATCHES "[\"`$\\\\%\n]")
  message(FATAL_ERROR "Larkvane cannot make a desktop entry for a folder whose path holds \", `, $, \\ or %: ${program_dir}")
endif()

set(LARKVANE_EXEC "\"${program}\"")
# Made in the build tree (one folder per prefix, so installs side by side
# never share it), then installed as any file is.
string(MD5 scratch "${prefix}")
set(made "${LARKVANE_DESKTOP_SCRATCH}/${scratch}/larkvane.desktop")
configure_file("${LARKVANE_DESKTOP_TEMPLATE}" "${made}" @ONLY)
file(INSTALL "${made}"
     DESTINATION "${prefix}/share/applications")

# <prefix>/bin/larkvane and larkvane-extractor: relative links, so the prefix
# can be moved whole. Each program finds its folder through the link (it
# reads its own path).
set(bin_dir "${prefix}/bin")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${bin_dir}")
foreach(pair "larkvane;Larkvane" "larkvane-extractor;larkvane-extractor")
  list(GET pair 0 command)
  list(GET pair 1 file)
  file(RELATIVE_PATH target "${bin_dir}" "${program_dir}/${file}")
  message(STATUS "Installing: $ENV{DESTDIR}${bin_dir}/${command} -> ${target}")
  file(CREATE_LINK "${target}" "$ENV{DESTDIR}${bin_dir}/${command}" SYMBOLIC)
  # The install's list names where files end up, without DESTDIR.
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${bin_dir}/${command}")
endforeach()

# installed-files: every path installed, from the program folder, so the
# list still holds when the prefix is moved. An update keeps what an earlier
# install listed, so removing it takes that too.
set(list_file "$ENV{DESTDIR}${program_dir}/installed-files")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${program_dir}/installed-files")
set(entries "")
if(EXISTS "${list_file}")
  file(STRINGS "${list_file}" entries REGEX "^[^#]")
  list(FILTER entries EXCLUDE REGEX "^prefix=")
endif()
foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  file(RELATIVE_PATH entry "${program_dir}" "${installed}")
  list(APPEND entries "${entry}")
endforeach()
list(REMOVE_DUPLICATES entries)
file(RELATIVE_PATH prefix_entry "${program_dir}" "${prefix}")
if(prefix_entry STREQUAL "")
  set(prefix_entry ".")
endif()
string(REPLACE ";" "\n" entries "${entries}")
message(STATUS "Installing: ${list_file}")
file(WRITE "${list_file}"
     "# What the install put in place, from this folder; larkvane-uninstall removes it.\nprefix=${prefix_entry}\n${entries}\n")
