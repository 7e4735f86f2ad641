# The include guard itself: on small trees of its own, each compiled as the
# build compiles (the compiler writes a .d file for every source, or Ninja
# keeps what it wrote in its log), every include against the order fails it,
# with the file and the folder named, however the include is written and
# through whatever link; what the order allows, system headers, files the
# build generates and commented-out lines pass, with the build folder in the
# project or outside it.
# Run as: cmake -DGUARD=<IncludeDirection.cmake> -DWORK=<scratch folder> -DCXX=<compiler>
#               [-DQT_INCLUDES=<folder>|<folder>...] -P IncludeDirectionCases.cmake
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" QT_INCLUDES "${QT_INCLUDES}")
set(qt_flags "")
foreach(dir IN LISTS QT_INCLUDES)
  list(APPEND qt_flags "-isystem" "${dir}")
endforeach()

set(order "platform:\ntoolbar: platform\nvouchers: platform\nprinting: vouchers\nreprint: printing\napp: reprint toolbar\nmain: app\n")

# A fresh tree under <dir>/src, the project around it: one header a folder,
# each including what it may, and the sources that include them.
function(fresh_tree dir readme_order)
  file(REMOVE_RECURSE "${dir}")
  set(s "${dir}/src")
  file(WRITE "${s}/README.md" "# Layout\n\n```layers\n${readme_order}```\n")
  file(WRITE "${s}/platform/Db.h" "#pragma once\n#include <sys/stat.h>\n")
  file(WRITE "${s}/toolbar/ToolbarTypes.h" "#pragma once\n#include \"platform/Db.h\"\n")
  file(WRITE "${s}/vouchers/Networks.h" "#pragma once\n#include <platform/Db.h>\n")
  file(WRITE "${s}/vouchers/Networks.cpp" "#include \"Networks.h\"\n")
  file(WRITE "${s}/printing/Run.h" "#pragma once\n#include \"vouchers/Networks.h\"\n#include \"platform/Db.h\"\n")
  file(WRITE "${s}/printing/Run.cpp" "#include \"Run.h\"\n")
  file(WRITE "${s}/reprint/Again.h" "#pragma once\n#include \"printing/Run.h\"\n")
  file(WRITE "${s}/app/MainWindow.h" "#pragma once\n#include \"reprint/Again.h\"\n#include \"toolbar/ToolbarTypes.h\"\n")
  file(WRITE "${s}/main.cpp" "#include \"app/MainWindow.h\"\n#include \"platform/Db.h\"\n")
  file(WRITE "${dir}/tests/support/VoucherRows.h" "#pragma once\n")
endfunction()

set(failures "")

# Compiles every source of the tree under <dir> as the build does, writing
# its .d file into <dir>/build; a source that does not compile fails the case.
function(build name)
  set(dir "${WORK}/${name}")
  file(GLOB_RECURSE tree_sources RELATIVE "${dir}/src" "${dir}/src/*.cpp")
  file(MAKE_DIRECTORY "${dir}/build/generated")
  foreach(source IN LISTS tree_sources)
    string(REPLACE "/" "_" object "${source}.o")
    execute_process(COMMAND ${CXX} -std=c++20 -fPIC -E -o /dev/null -MD -MF "${dir}/build/${object}.d"
                            -MT "${object}" -I "${dir}/src" -I "${dir}/build/generated" ${qt_flags} "${dir}/src/${source}"
                    WORKING_DIRECTORY "${dir}/build" RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      set(failures "${failures}\n${name}: ${source} does not compile:\n${err}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Compiles the tree under <dir> with Ninja in `build_dir` (anywhere), as
# CMake's Ninja builds do: the sources by their absolute paths, and the
# sources the build generated there (a moc unit including the generated
# files of the headers, and so the headers), which the guard must pass over.
find_program(NINJA NAMES ninja ninja-build REQUIRED)
function(build_ninja name build_dir)
  set(dir "${WORK}/${name}")
  file(GLOB_RECURSE tree_sources "${dir}/src/*.cpp" "${build_dir}/generated/*.cpp")
  set(rules "rule cxx\n  command = ${CXX} -std=c++20 -fPIC -E -o $out -MD -MF $out.d -I ${dir}/src -I ${build_dir}/generated $in\n  depfile = $out.d\n  deps = gcc\n")
  foreach(source IN LISTS tree_sources)
    string(MAKE_C_IDENTIFIER "${source}" object)
    string(APPEND rules "build ${object}.o: cxx ${source}\n")
  endforeach()
  file(WRITE "${build_dir}/build.ninja" "${rules}")
  execute_process(COMMAND ${NINJA} -C "${build_dir}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    set(failures "${failures}\n${name}: does not build with Ninja:\n${out}${err}" PARENT_SCOPE)
  endif()
endfunction()

# A moc unit the build generates in `build_dir`, reaching headers of every folder.
function(generated_moc_unit build_dir)
  file(WRITE "${build_dir}/generated/moc_MainWindow.cpp" "#include \"app/MainWindow.h\"\n")
  file(WRITE "${build_dir}/generated/moc_Run.cpp" "#include \"printing/Run.h\"\n")
  file(WRITE "${build_dir}/generated/mocs_compilation.cpp" "#include \"moc_Run.cpp\"\n#include \"moc_MainWindow.cpp\"\n")
endfunction()

# check(<case> <text the guard must give, empty: it must pass> [<build folder>])
function(check name expected)
  set(build_dir "${WORK}/${name}/build")
  if(ARGC GREATER 2)
    set(build_dir "${ARGV2}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${WORK}/${name}/src -DBUILD=${build_dir} -DNINJA=${NINJA} -P ${GUARD}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "\n *" " " said "${err}")
  if(expected STREQUAL "")
    if(NOT rc EQUAL 0)
      set(failures "${failures}\n${name}: should pass, failed:\n${err}" PARENT_SCOPE)
    endif()
  elseif(rc EQUAL 0)
    set(failures "${failures}\n${name}: should fail with \"${expected}\", passed" PARENT_SCOPE)
  else()
    string(FIND "${said}" "${expected}" at)
    if(at LESS 0)
      set(failures "${failures}\n${name}: should say \"${expected}\", said:\n${err}" PARENT_SCOPE)
    endif()
  endif()
  # The verdicts, for whoever reads the test's output.
  string(REGEX REPLACE "^.*src/README.md: *" "" verdict "${said}")
  if(rc EQUAL 0)
    set(verdict "passes")
  endif()
  message(STATUS "${name}: ${verdict}")
endfunction()

# plant(<case> <file under src/> <text appended>): a fresh tree with the text
# appended to the file, compiled.
function(plant name file text)
  fresh_tree("${WORK}/${name}" "${order}")
  file(APPEND "${WORK}/${name}/src/${file}" "${text}")
  build(${name})
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

fresh_tree("${WORK}/AsOrdered" "${order}")
build(AsOrdered)
check(AsOrdered "")

plant(CommentedOut vouchers/Networks.h "// #include \"app/MainWindow.h\"\n/* app/MainWindow.h */\n")
check(CommentedOut "")

plant(AngleBracketsUpwards vouchers/Networks.h "#include <app/MainWindow.h>\n")
check(AngleBracketsUpwards "vouchers/Networks.h includes app/ (<app/MainWindow.h>)")

plant(SpacedDirective vouchers/Networks.h "  #  include   \"printing/Run.h\"\n")
check(SpacedDirective "vouchers/Networks.h includes printing/")

plant(BetweenSiblingsBelow platform/Db.h "#include \"toolbar/ToolbarTypes.h\"\n")
check(BetweenSiblingsBelow "platform/Db.h includes toolbar/")

plant(UnorderedSiblings toolbar/ToolbarTypes.h "#include \"vouchers/Networks.h\"\n")
check(UnorderedSiblings "toolbar/ToolbarTypes.h includes vouchers/")

plant(FeaturesInACircle printing/Run.cpp "#include \"reprint/Again.h\"\n")
check(FeaturesInACircle "a circle: printing -> reprint -> printing")

plant(RelativePathUpwards vouchers/Networks.h "#include \"../app/MainWindow.h\"\n")
check(RelativePathUpwards "vouchers/Networks.h includes app/")

fresh_tree("${WORK}/MainFromBelow" "${order}")
file(WRITE "${WORK}/MainFromBelow/src/Version.h" "#pragma once\n")
file(APPEND "${WORK}/MainFromBelow/src/app/MainWindow.h" "#include \"Version.h\"\n")
build(MainFromBelow)
check(MainFromBelow "app/MainWindow.h includes main/")

plant(FolderWithoutPlace extras/Extra.h "#pragma once\n")
check(FolderWithoutPlace "folder extras/ has no place in the order")

string(REPLACE "printing: vouchers" "printing: vouchers reprint" circular "${order}")
fresh_tree("${WORK}/OrderUsesAFolderBelowIt" "${circular}")
build(OrderUsesAFolderBelowIt)
check(OrderUsesAFolderBelowIt "printing uses reprint, which is not on a line above it")

fresh_tree("${WORK}/OrderNamesAMissingFolder" "${order}admin: printing\n")
build(OrderNamesAMissingFolder)
check(OrderNamesAMissingFolder "names admin, which src/ lacks")

plant(NoOrder README.md "")
file(WRITE "${WORK}/NoOrder/src/README.md" "# Layout\n")
check(NoOrder "layers block")

# Includes only the compiler sees: a plain reading of the lines finds none.
plant(MacroInclude vouchers/Networks.cpp "#define LV_UPWARDS \"app/MainWindow.h\"\n#include LV_UPWARDS\n")
check(MacroInclude "vouchers/Networks.cpp includes app/ (app/MainWindow.h, by a directive the compiler follows")

plant(QtStringify vouchers/Networks.cpp "#include <QtGlobal>\n#include QT_STRINGIFY(app/MainWindow.h)\n")
check(QtStringify "vouchers/Networks.cpp includes app/ (app/MainWindow.h, by a directive the compiler follows")

plant(CommentBeforeTheDirective vouchers/Networks.cpp "/* upwards */ #include \"app/MainWindow.h\"\n")
check(CommentBeforeTheDirective "vouchers/Networks.cpp includes app/ (app/MainWindow.h, by a directive the compiler follows")

plant(DirectiveSplitWithABackslash vouchers/Networks.cpp "#inc\\\nlude \"app/MainWindow.h\"\n")
check(DirectiveSplitWithABackslash "vouchers/Networks.cpp includes app/ (app/MainWindow.h, by a directive the compiler follows")

# In a header, the step is named by the source that reaches it.
plant(MacroIncludeInAHeader vouchers/Networks.h "#define LV_UPWARDS <printing/Run.h>\n#include LV_UPWARDS\n")
check(MacroIncludeInAHeader "vouchers/Networks.cpp includes printing/ (printing/Run.h, by a directive the compiler follows")

fresh_tree("${WORK}/IncludedInlFile" "${order}")
file(WRITE "${WORK}/IncludedInlFile/src/vouchers/Networks.inl" "#include \"app/MainWindow.h\"\n")
file(APPEND "${WORK}/IncludedInlFile/src/vouchers/Networks.cpp" "#include \"Networks.inl\"\n")
build(IncludedInlFile)
check(IncludedInlFile "vouchers/Networks.inl includes app/ (\"app/MainWindow.h\")")

# Out of src/ into the project: a cycle through the tests.
plant(TestsSupportFromVouchers vouchers/Networks.cpp "#include \"../../tests/support/VoucherRows.h\"\n")
check(TestsSupportFromVouchers "vouchers/Networks.cpp includes tests/support/VoucherRows.h, outside src/")

plant(TestsSupportByMacro vouchers/Networks.cpp "#define LV_ROWS \"../../tests/support/VoucherRows.h\"\n#include LV_ROWS\n")
check(TestsSupportByMacro "vouchers/Networks.cpp includes tests/support/VoucherRows.h, outside src/ (by a directive")

# What the order allows passes however it is written, and so do the build's own files.
plant(MacroIncludeWithinTheOrder printing/Run.cpp "#define LV_DOWN \"vouchers/Networks.h\"\n#include LV_DOWN\n")
check(MacroIncludeWithinTheOrder "")

fresh_tree("${WORK}/GeneratedByTheBuild" "${order}")
file(WRITE "${WORK}/GeneratedByTheBuild/build/generated/Run.moc" "\n")
file(APPEND "${WORK}/GeneratedByTheBuild/src/printing/Run.cpp" "#include \"Run.moc\"\n")
build(GeneratedByTheBuild)
check(GeneratedByTheBuild "")

# A source the build never compiled has never been read by the compiler.
fresh_tree("${WORK}/SourceNotBuilt" "${order}")
build(SourceNotBuilt)
file(WRITE "${WORK}/SourceNotBuilt/src/vouchers/Codes.cpp" "#include \"app/MainWindow.h\"\n")
check(SourceNotBuilt "vouchers/Codes.cpp: the build holds no dependency record of it")

fresh_tree("${WORK}/NothingBuilt" "${order}")
check(NothingBuilt "holds no dependency record of any source of src/")

# Any build folder: in the project or outside it, with Ninja's log or .d
# files, the tree as it is passes, generated moc unit and all, and a step
# against the order is still found.
foreach(where IN ITEMS InTheProject OutsideTheProject)
  foreach(how IN ITEMS Ninja DepFiles)
    set(name "Build${where}${how}")
    fresh_tree("${WORK}/${name}" "${order}")
    set(build_dir "${WORK}/${name}/build")
    if(where STREQUAL "OutsideTheProject")
      set(build_dir "${WORK}/elsewhere/${name}")
      file(REMOVE_RECURSE "${build_dir}")
    endif()
    generated_moc_unit("${build_dir}")
    if(how STREQUAL "Ninja")
      build_ninja(${name} "${build_dir}")
    else()
      file(GLOB_RECURSE tree_sources "${WORK}/${name}/src/*.cpp" "${build_dir}/generated/*.cpp")
      foreach(source IN LISTS tree_sources)
        string(MAKE_C_IDENTIFIER "${source}" object)
        execute_process(COMMAND ${CXX} -std=c++20 -fPIC -E -o /dev/null -MD -MF "${build_dir}/${object}.o.d"
                                -MT "${object}.o" -I "${WORK}/${name}/src" -I "${build_dir}/generated" "${source}"
                        RESULT_VARIABLE rc ERROR_VARIABLE err)
        if(NOT rc EQUAL 0)
          set(failures "${failures}\n${name}: ${source} does not compile:\n${err}")
        endif()
      endforeach()
    endif()
    check(${name} "" "${build_dir}")
    # The same folder, once a source steps against the order.
    file(APPEND "${WORK}/${name}/src/vouchers/Networks.cpp" "#define LV_UPWARDS \"app/MainWindow.h\"\n#include LV_UPWARDS\n")
    if(how STREQUAL "Ninja")
      build_ninja(${name} "${build_dir}")
    else()
      string(MAKE_C_IDENTIFIER "${WORK}/${name}/src/vouchers/Networks.cpp" object)
      execute_process(COMMAND ${CXX} -std=c++20 -fPIC -E -o /dev/null -MD -MF "${build_dir}/${object}.o.d"
                              -MT "${object}.o" -I "${WORK}/${name}/src" "${WORK}/${name}/src/vouchers/Networks.cpp")
    endif()
    check(${name} "vouchers/Networks.cpp includes app/ (app/MainWindow.h, by a directive the compiler follows" "${build_dir}")
  endforeach()
endforeach()
file(REMOVE_RECURSE "${WORK}/elsewhere")

# A link is judged by what it names, where that really lies: a header of
# app/ linked into platform/, or the folder app/ itself, is app/'s.
function(linked_tree name link target)
  fresh_tree("${WORK}/${name}" "${order}")
  file(WRITE "${WORK}/${name}/src/app/SupportFiles.h" "#pragma once\n#include \"reprint/Again.h\"\n")
  file(CREATE_LINK "${target}" "${WORK}/${name}/src/${link}" SYMBOLIC)
endfunction()

linked_tree(FileLinkUpwards platform/Upward.h ../app/SupportFiles.h)
file(APPEND "${WORK}/FileLinkUpwards/src/platform/Db.h" "#include \"platform/Upward.h\"\n")
build(FileLinkUpwards)
check(FileLinkUpwards "platform/Db.h includes app/ (\"platform/Upward.h\")")

linked_tree(FolderLinkUpwards platform/up ../app)
file(APPEND "${WORK}/FolderLinkUpwards/src/platform/Db.h" "#include \"up/SupportFiles.h\"\n")
build(FolderLinkUpwards)
check(FolderLinkUpwards "platform/Db.h includes app/ (\"up/SupportFiles.h\")")

# Seen only by the compiler: the link's name is spelt by a macro.
linked_tree(LinkByMacro vouchers/Upward.h ../app/SupportFiles.h)
file(APPEND "${WORK}/LinkByMacro/src/vouchers/Networks.cpp" "#define LV_UP \"vouchers/Upward.h\"\n#include LV_UP\n")
build(LinkByMacro)
check(LinkByMacro "vouchers/Networks.cpp includes app/ (app/SupportFiles.h, by a directive the compiler follows")

linked_tree(LinkOutOfSrc vouchers/Rows.h ../../tests/support/VoucherRows.h)
file(APPEND "${WORK}/LinkOutOfSrc/src/vouchers/Networks.cpp" "#include \"vouchers/Rows.h\"\n")
build(LinkOutOfSrc)
check(LinkOutOfSrc "vouchers/Networks.cpp includes tests/support/VoucherRows.h, outside src/")

# A link to what the order allows passes, and a linked header is not read as
# a file of the folder the link stands in (app's SupportFiles.h may include reprint/).
linked_tree(LinkWithinTheOrder app/Below.h ../platform/Db.h)
file(APPEND "${WORK}/LinkWithinTheOrder/src/app/MainWindow.h" "#include \"app/Below.h\"\n#include \"app/SupportFiles.h\"\n")
file(CREATE_LINK ../app/SupportFiles.h "${WORK}/LinkWithinTheOrder/src/printing/Support.h" SYMBOLIC)
build(LinkWithinTheOrder)
check(LinkWithinTheOrder "")

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "The include guard missed:${failures}")
endif()
