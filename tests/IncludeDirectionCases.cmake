# The include guard itself: on a small tree of its own, every include against
# the order fails it, with the file and the folder named; what the order
# allows, system headers and commented-out lines pass.
# Run as: cmake -DGUARD=<IncludeDirection.cmake> -DWORK=<scratch folder> -P IncludeDirectionCases.cmake
cmake_minimum_required(VERSION 3.20)

set(order "platform:\ntoolbar: platform\nvouchers: platform\nprinting: vouchers\nreprint: printing\napp: reprint toolbar\nmain: app\n")

# A fresh tree: one header a folder, each including what it may.
function(fresh_tree dir readme_order)
  file(REMOVE_RECURSE "${dir}")
  file(WRITE "${dir}/README.md" "# Layout\n\n```layers\n${readme_order}```\n")
  file(WRITE "${dir}/platform/Db.h" "#pragma once\n#include <QString>\n#include <sys/stat.h>\n")
  file(WRITE "${dir}/toolbar/ToolbarTypes.h" "#pragma once\n#include \"platform/Db.h\"\n")
  file(WRITE "${dir}/vouchers/Networks.h" "#pragma once\n#include <platform/Db.h>\n")
  file(WRITE "${dir}/printing/Run.h" "#pragma once\n#include \"vouchers/Networks.h\"\n#include \"platform/Db.h\"\n")
  file(WRITE "${dir}/printing/Run.cpp" "#include \"Run.h\"\n")
  file(WRITE "${dir}/reprint/Again.h" "#pragma once\n#include \"printing/Run.h\"\n")
  file(WRITE "${dir}/app/Form2.h" "#pragma once\n#include \"reprint/Again.h\"\n#include \"toolbar/ToolbarTypes.h\"\n")
  file(WRITE "${dir}/main.cpp" "#include \"app/Form2.h\"\n#include \"platform/Db.h\"\n")
endfunction()

set(failures "")
# check(<case> <text the guard must give, empty: it must pass>)
function(check name expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${WORK}/${name} -P ${GUARD}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "")
    if(NOT rc EQUAL 0)
      set(failures "${failures}\n${name}: should pass, failed:\n${err}" PARENT_SCOPE)
    endif()
  elseif(rc EQUAL 0)
    set(failures "${failures}\n${name}: should fail with \"${expected}\", passed" PARENT_SCOPE)
  else()
    string(FIND "${err}" "${expected}" at)
    if(at LESS 0)
      set(failures "${failures}\n${name}: should say \"${expected}\", said:\n${err}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

set(case "${WORK}/AsOrdered")
fresh_tree("${case}" "${order}")
check(AsOrdered "")

set(case "${WORK}/CommentedOut")
fresh_tree("${case}" "${order}")
file(APPEND "${case}/vouchers/Networks.h" "// #include \"app/Form2.h\"\n/* app/Form2.h */\n")
check(CommentedOut "")

set(case "${WORK}/AngleBracketsUpwards")
fresh_tree("${case}" "${order}")
file(APPEND "${case}/vouchers/Networks.h" "#include <app/Form2.h>\n")
check(AngleBracketsUpwards "vouchers/Networks.h includes app/ (<app/Form2.h>)")

set(case "${WORK}/SpacedDirective")
fresh_tree("${case}" "${order}")
file(APPEND "${case}/vouchers/Networks.h" "  #  include   \"printing/Run.h\"\n")
check(SpacedDirective "vouchers/Networks.h includes printing/")

set(case "${WORK}/BetweenSiblingsBelow")
fresh_tree("${case}" "${order}")
file(APPEND "${case}/platform/Db.h" "#include \"toolbar/ToolbarTypes.h\"\n")
check(BetweenSiblingsBelow "platform/Db.h includes toolbar/")

set(case "${WORK}/UnorderedSiblings")
fresh_tree("${case}" "${order}")
file(APPEND "${case}/toolbar/ToolbarTypes.h" "#include \"vouchers/Networks.h\"\n")
check(UnorderedSiblings "toolbar/ToolbarTypes.h includes vouchers/")

set(case "${WORK}/FeaturesInACircle")
fresh_tree("${case}" "${order}")
file(APPEND "${case}/printing/Run.cpp" "#include \"reprint/Again.h\"\n")
check(FeaturesInACircle "a circle: printing -> reprint -> printing")

set(case "${WORK}/RelativePathUpwards")
fresh_tree("${case}" "${order}")
file(APPEND "${case}/vouchers/Networks.h" "#include \"../app/Form2.h\"\n")
check(RelativePathUpwards "vouchers/Networks.h includes app/")

set(case "${WORK}/MainFromBelow")
fresh_tree("${case}" "${order}")
file(WRITE "${case}/Version.h" "#pragma once\n")
file(APPEND "${case}/app/Form2.h" "#include \"Version.h\"\n")
check(MainFromBelow "app/Form2.h includes main/")

set(case "${WORK}/FolderWithoutPlace")
fresh_tree("${case}" "${order}")
file(WRITE "${case}/extras/Extra.h" "#pragma once\n")
check(FolderWithoutPlace "folder extras/ has no place in the order")

set(case "${WORK}/OrderUsesAFolderBelowIt")
string(REPLACE "printing: vouchers" "printing: vouchers reprint" circular "${order}")
fresh_tree("${case}" "${circular}")
check(OrderUsesAFolderBelowIt "printing uses reprint, which is not on a line above it")

set(case "${WORK}/OrderNamesAMissingFolder")
fresh_tree("${case}" "${order}admin: printing\n")
check(OrderNamesAMissingFolder "names admin, which src/ lacks")

set(case "${WORK}/NoOrder")
fresh_tree("${case}" "${order}")
file(WRITE "${case}/README.md" "# Layout\n")
check(NoOrder "layers block")

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "The include guard missed:${failures}")
endif()
