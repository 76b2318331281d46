# The format-check target's script: clang-format --dry-run --Werror over
# every .cpp and .h of the tree; any file it would change fails the run.
#   cmake -DCLANG_FORMAT=clang-format-14 -DSOURCE_ROOT=DIR -P format_check.cmake
# The files are git's list where the tree is a clone (so a new file counts
# before it is listed in the build), else every such file outside build/.
find_package(Git QUIET)
set(files)
if(GIT_FOUND AND EXISTS ${SOURCE_ROOT}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} ls-files --cached --others --exclude-standard -- *.cpp *.h
                  WORKING_DIRECTORY ${SOURCE_ROOT} OUTPUT_VARIABLE listed RESULT_VARIABLE git_failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT git_failed)
    string(REPLACE "\n" ";" files "${listed}")
  endif()
endif()
if(NOT files)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_ROOT} ${SOURCE_ROOT}/*.cpp ${SOURCE_ROOT}/*.h)
  list(FILTER files EXCLUDE REGEX "^(build|out)/|/\\.")
endif()
set(present)
foreach(file IN LISTS files)
  if(EXISTS ${SOURCE_ROOT}/${file})
    list(APPEND present ${file})
  endif()
endforeach()
list(LENGTH present count)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${present} WORKING_DIRECTORY ${SOURCE_ROOT}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "format-check: clang-format would change the files above (clang-format -i FILE)")
endif()
message(STATUS "format-check: ${count} files as clang-format has them")
