# The tests share the machine's cores: ctest (the dev and sanitize test
# presets) may start any number of tests at once, but each takes slots of
# the one resource "cores", which has as many slots as the machine has
# logical cores (written here, when configuring, to cores.json in the build
# tree), so every core is used on any machine and none is oversubscribed.
# `ctest -jN` still caps the number at N.
#   silbora_test_cores()            every test of the calling folder not
#                                   given slots yet takes one
#   ${SILBORA_TEST_SLOTS_1}, _2     the RESOURCE_GROUPS values for a test of
#                                   one core, of two (give one to gtest's
#                                   discovered tests through PROPERTIES)
# To add a test: add_test in a folder whose CMakeLists ends with
# silbora_test_cores(), or give it RESOURCE_GROUPS yourself.
cmake_host_system_information(RESULT SILBORA_CORES QUERY NUMBER_OF_LOGICAL_CORES)
if(SILBORA_CORES LESS 2)
  set(SILBORA_CORES 2)  # the largest test takes two
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/cores.json CONTENT
  "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"cores\": [{\"id\": \"0\", \"slots\": ${SILBORA_CORES}}]}]}\n")
set(SILBORA_TEST_SLOTS_1 "cores:1")
set(SILBORA_TEST_SLOTS_2 "cores:2")

function(silbora_test_cores)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} RESOURCE_GROUPS groups)
    if(NOT groups)
      set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS ${SILBORA_TEST_SLOTS_1})
    endif()
  endforeach()
endfunction()

enable_testing()
