# Included by InstallRun.cmake: larkvane_require_trusted(), the install's
# check that no account but the one installing and root can change what it
# reads and the folders it writes into. larkvane-uninstall holds the same
# rule (who_can_change) for what it reads and removes.

execute_process(COMMAND id -u OUTPUT_VARIABLE larkvane_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND id -un OUTPUT_VARIABLE larkvane_user OUTPUT_STRIP_TRAILING_WHITESPACE)
set(larkvane_trusted "${larkvane_user} and root")
if(larkvane_uid STREQUAL "0")
  set(larkvane_trusted "root")
endif()

# larkvane_refuse(<why>...): stops the install, saying why on lines as they
# are (CMake would wrap an error's text, so the shop could not search it).
function(larkvane_refuse)
  string(JOIN "" why ${ARGN})
  message(NOTICE "Larkvane was not installed: ${why}")
  message(FATAL_ERROR "Nothing was installed.")
endfunction()

# larkvane_require_trusted(<path>...): stops the install, before anything is
# written, unless only this account and root can change each <path> (when
# it is not there yet, the folder it will be made in): it and every folder on
# the way to it, as named and as they really lie behind links, belong to one
# of them, and no other account may write them. A sticky folder (/tmp) that
# others may write is taken: no one else can move or replace what is ours in
# it. A link counts as its owner's: one another account made is refused.
function(larkvane_require_trusted)
  set(chain "")
  foreach(path IN LISTS ARGN)
    set(p "${path}")
    while(NOT EXISTS "${p}" AND NOT IS_SYMLINK "${p}")
      cmake_path(GET p PARENT_PATH p)
    endwhile()
    file(REAL_PATH "${p}" real)
    foreach(q "${p}" "${real}")
      while(TRUE)
        list(APPEND chain "${q}")
        cmake_path(GET q PARENT_PATH parent)
        if(parent STREQUAL q)
          break()
        endif()
        set(q "${parent}")
      endwhile()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES chain)
  execute_process(COMMAND stat -c "%u:%U:%G:%a:%F:%n" -- ${chain}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    larkvane_refuse("the folders it goes into cannot be looked at: ${err}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${out}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9]+):([^:]*):([^:]*):([0-7]+):([^:]*):(.*)$")
      larkvane_refuse("stat said what it cannot read: ${line}")
    endif()
    set(uid "${CMAKE_MATCH_1}")
    set(owner "${CMAKE_MATCH_2}")
    set(group "${CMAKE_MATCH_3}")
    set(mode "${CMAKE_MATCH_4}")
    set(type "${CMAKE_MATCH_5}")
    set(name "${CMAKE_MATCH_6}")
    set(who "")
    if(NOT uid STREQUAL "0" AND NOT uid STREQUAL larkvane_uid)
      set(who "belongs to the account ${owner}")
    elseif(NOT type STREQUAL "symbolic link")
      string(LENGTH "${mode}" n)
      math(EXPR at "${n} - 2")
      string(SUBSTRING "${mode}" ${at} 1 g)
      math(EXPR at "${n} - 1")
      string(SUBSTRING "${mode}" ${at} 1 o)
      set(sticky 0)
      if(n GREATER 3)
        string(SUBSTRING "${mode}" 0 1 s)
        math(EXPR sticky "${s} & 1")
      endif()
      math(EXPR gw "${g} & 2")
      math(EXPR ow "${o} & 2")
      if(type STREQUAL "directory" AND sticky)
        # Others may add their own names, never change ours.
      elseif(ow)
        set(who "can be changed by every account")
      elseif(gw)
        set(who "can be changed by the accounts of the group ${group}")
      endif()
    endif()
    if(who)
      larkvane_refuse(
        "${name} ${who}. An install run by ${larkvane_user} reads and writes only where no account but "
        "${larkvane_trusted} can change things, so that no one else can make it write elsewhere or keep what it "
        "should replace (README: Installing). Install as the account that owns that place, or into a place of "
        "${larkvane_user}'s own.")
    endif()
  endforeach()
endfunction()
