# Run by `cmake --install` before any file is copied: of LARKVANE_FOLDERS
# (relative to the prefix, or absolute) and the folders above them up to the
# prefix, those that do not exist yet are the ones this install makes. They
# are kept in LARKVANE_NEW_FOLDERS (paths without DESTDIR) for
# InstallLaunchers.cmake, which runs last and lists them in installed-files.
set(prefix "${CMAKE_INSTALL_PREFIX}")
cmake_path(ABSOLUTE_PATH prefix BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
string(REGEX REPLACE "(.)/$" "\\1" prefix "${prefix}")
set(LARKVANE_NEW_FOLDERS "")
foreach(folder IN LISTS LARKVANE_FOLDERS)
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${prefix}" NORMALIZE)
  string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
  while(NOT EXISTS "$ENV{DESTDIR}${folder}")
    list(APPEND LARKVANE_NEW_FOLDERS "${folder}")
    if(folder STREQUAL prefix)
      break()
    endif()
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES LARKVANE_NEW_FOLDERS)
