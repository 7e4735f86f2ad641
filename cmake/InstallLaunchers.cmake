# Run by `cmake --install`: writes the desktop entry and the <prefix>/bin
# command for the program folder under the prefix chosen at install time.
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

# <prefix>/bin/larkvane: a relative link, so the prefix can be moved whole.
# The program finds its folder through the link (it reads its own path).
set(bin_dir "${prefix}/bin")
file(RELATIVE_PATH target "${bin_dir}" "${program}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${bin_dir}")
message(STATUS "Installing: $ENV{DESTDIR}${bin_dir}/larkvane -> ${target}")
file(CREATE_LINK "${target}" "$ENV{DESTDIR}${bin_dir}/larkvane" SYMBOLIC)
