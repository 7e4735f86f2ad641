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
# The entry names the program by this path: after the prefix is moved the
# desktop hides the entry (TryExec) rather than offer one that fails, until
# an install into the new prefix writes it again (README).
set(LARKVANE_TRY_EXEC "${program}")
# Made in the build tree (one folder per prefix, so installs side by side
# never share it), then installed as any file is.
string(MD5 scratch "${prefix}")
set(made "${LARKVANE_DESKTOP_SCRATCH}/${scratch}/larkvane.desktop")
configure_file("${LARKVANE_DESKTOP_TEMPLATE}" "${made}" @ONLY)
larkvane_install_file("${made}" "${prefix}/share/applications" FILE)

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

# installed-files: what the install put in place, as paths from the program
# folder, so the list still holds when the prefix is moved:
#   file <sha256> <path>   a file, removed only while it still has that content
#   link <path>            a command link, removed only while it leads into
#                          the program folder
#   folder <path>          a folder the install made, removed once empty
# An update keeps what an earlier install listed and was not installed again,
# so removing it takes that too; the folders stay those the first install made.
set(list_file "$ENV{DESTDIR}${program_dir}/installed-files")
set(earlier "")
if(EXISTS "${list_file}")
  file(STRINGS "${list_file}" earlier REGEX "^(file|link|folder) ")
endif()
set(entries "")
set(paths "")
foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  file(RELATIVE_PATH entry "${program_dir}" "${installed}")
  list(APPEND paths "${entry}")
  if(IS_SYMLINK "$ENV{DESTDIR}${installed}")
    list(APPEND entries "link ${entry}")
  elseif(EXISTS "$ENV{DESTDIR}${installed}")
    file(SHA256 "$ENV{DESTDIR}${installed}" digest)
    list(APPEND entries "file ${digest} ${entry}")
  endif()
endforeach()
foreach(folder IN LISTS LARKVANE_NEW_FOLDERS)
  file(RELATIVE_PATH entry "${program_dir}" "${folder}")
  if(entry STREQUAL "")
    set(entry ".")
  endif()
  list(APPEND entries "folder ${entry}")
endforeach()
foreach(line IN LISTS earlier)
  string(REGEX REPLACE "^(file [0-9a-f]+|link|folder) " "" entry "${line}")
  list(FIND paths "${entry}" again)
  if(line MATCHES "^folder " OR again EQUAL -1)
    list(APPEND entries "${line}")
  endif()
endforeach()
list(REMOVE_DUPLICATES entries)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${program_dir}/installed-files")
file(RELATIVE_PATH prefix_entry "${program_dir}" "${prefix}")
file(RELATIVE_PATH home_entry "${prefix}" "${program_dir}")
if(prefix_entry STREQUAL "")
  set(prefix_entry ".")
endif()
string(REPLACE ";" "\n" entries "${entries}")
message(STATUS "Installing: ${list_file}")
# Written last and not listed in itself: larkvane-uninstall removes it when
# it is done.
file(WRITE "${list_file}"
     "# What the install put in place, from this folder; larkvane-uninstall removes it.\n"
     "installed-into=${prefix}\nprefix=${prefix_entry}\nhome=${home_entry}\n${entries}\n")
