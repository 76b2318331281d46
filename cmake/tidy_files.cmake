# The tidy target's list: every translation unit of this build's
# compile_commands.json that is one of the project's sources (not the build
# tree's own), one a line.
#   cmake -DBUILD_TREE=DIR -DSOURCE_ROOT=DIR -DOUTPUT=FILE -P tidy_files.cmake
file(READ ${BUILD_TREE}/compile_commands.json commands)
string(JSON count LENGTH "${commands}")
set(files)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON file GET "${commands}" ${index} file)
  cmake_path(IS_PREFIX SOURCE_ROOT "${file}" NORMALIZE in_tree)
  cmake_path(IS_PREFIX BUILD_TREE "${file}" NORMALIZE in_build)
  if(in_tree AND NOT in_build)
    list(APPEND files "${file}")
  endif()
endforeach()
list(REMOVE_DUPLICATES files)
list(JOIN files "\n" text)
file(WRITE ${OUTPUT} "${text}\n")
