# format-check and tidy: clang-format and clang-tidy (version 14, with the
# repository's .clang-format and .clang-tidy) over the project's own
# sources; each fails on a finding. .ci/run runs both.
#   cmake --build --preset dev --target format-check tidy
# format-check reads every .cpp and .h of the tree (git's list where there
# is one), tidy every host translation unit in compile_commands.json and
# the project's headers they include (the DOS package's own sources are
# compiled outside it and are not seen by tidy).
find_program(SILBORA_CLANG_FORMAT NAMES clang-format-14 clang-format)
find_program(SILBORA_RUN_CLANG_TIDY NAMES run-clang-tidy-14 run-clang-tidy)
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

if(SILBORA_RUN_CLANG_TIDY AND SILBORA_CLANG_TIDY)
  # the project's translation units and headers, not the build tree's
  string(REPLACE "." "\\." root_pattern "${SILBORA_SOURCE_ROOT}")
  add_custom_target(tidy
    COMMAND ${SILBORA_RUN_CLANG_TIDY} -quiet -p ${CMAKE_BINARY_DIR} -clang-tidy-binary ${SILBORA_CLANG_TIDY}
            -warnings-as-errors=* -header-filter=^${root_pattern}/ -extra-arg=-Wno-unknown-warning-option
            "^${root_pattern}/(bench|components|contracts|dos|host|launcher|platform|src|tests|vpc|web)/"
    COMMENT "clang-tidy: checking the sources"
    VERBATIM)
else()
  add_custom_target(tidy
    COMMAND ${CMAKE_COMMAND} -E echo "tidy: clang-tidy-14 not found (Debian: apt-get install clang-tidy-14)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
