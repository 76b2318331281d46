# format-check and tidy: clang-format and clang-tidy (version 14, with the
# repository's .clang-format and .clang-tidy) over the project's own
# sources; each fails on a finding. .ci/run runs both.
#   cmake --build --preset dev --target format-check tidy
# format-check reads every .cpp and .h of the tree (git's list where there
# is one); tidy every host translation unit of the project in this build's
# compile_commands.json and the project's headers they include (the DOS
# package's own sources are compiled outside it and are not seen by tidy).
find_program(SILBORA_CLANG_FORMAT NAMES clang-format-14 clang-format)
find_program(SILBORA_CLANG_TIDY NAMES clang-tidy-14 clang-tidy)

if(SILBORA_CLANG_FORMAT)
  add_custom_target(format-check
    COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${SILBORA_CLANG_FORMAT} -DSOURCE_ROOT=${SILBORA_SOURCE_ROOT}
            -P ${CMAKE_CURRENT_LIST_DIR}/format_check.cmake
    COMMENT "clang-format: checking the sources"
    VERBATIM)
else()
  add_custom_target(format-check
    COMMAND ${CMAKE_COMMAND} -E echo "format-check: clang-format-14 not found (Debian: apt-get install clang-format-14)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()

if(SILBORA_CLANG_TIDY)
  # the project's translation units (listed by tidy_files.cmake from
  # compile_commands.json), as many at once as the machine has cores, and
  # the project's headers, not the system's
  string(REPLACE "." "\\." root_pattern "${SILBORA_SOURCE_ROOT}")
  set(tidy_files ${CMAKE_BINARY_DIR}/tidy-files.txt)
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  add_custom_target(tidy
    COMMAND ${CMAKE_COMMAND} -DBUILD_TREE=${CMAKE_BINARY_DIR} -DSOURCE_ROOT=${SILBORA_SOURCE_ROOT} -DOUTPUT=${tidy_files}
            -P ${CMAKE_CURRENT_LIST_DIR}/tidy_files.cmake
    COMMAND xargs -a ${tidy_files} -P ${cores} -n 4 ${SILBORA_CLANG_TIDY} -p ${CMAKE_BINARY_DIR} --quiet
            --warnings-as-errors=* --header-filter=^${root_pattern}/ --extra-arg=-Wno-unknown-warning-option
    COMMENT "clang-tidy: checking the sources"
    VERBATIM)
else()
  add_custom_target(tidy
    COMMAND ${CMAKE_COMMAND} -E echo "tidy: clang-tidy-14 not found (Debian: apt-get install clang-tidy-14)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
