# The walls between the parts: a source of a part that includes a header of
# a part it may not see does not compile. Each case compiles one include
# with exactly the include folders of the part's own sources; an include
# across a wall must fail for want of the file, one along an allowed arrow
# must compile (so a failing case fails for the right reason).
#   part target | header | compiles or not_found
set(wall_cases
  "silbora_system|platform/platform.h|compiles"
  "silbora_system|vpc/machine.h|not_found"
  "silbora_system|host/cp437.h|not_found"
  "silbora_system|launcher/options.h|not_found"
  "silbora_system|contracts/resident.h|compiles"
  "silbora_resident_settings|vpc/machine.h|not_found"
  "silbora_runtime|vpc/machine.h|not_found"
  "silbora_runtime|driver/driver.h|not_found"
  "silbora_vpc|platform/core.h|compiles"
  "silbora_vpc|driver/driver.h|not_found"
  "silbora_vpc|components/native_ids.h|not_found"
  "silbora_vpc|contracts/module.h|not_found"
  "silbora_components|vpc/machine.h|compiles"
  "silbora_components|host/cp437.h|compiles"
  "silbora_components|driver/driver.h|not_found"
  "silbora_components|launcher/options.h|not_found"
  "silbora_launcher|components/resident/resident_standin.h|compiles"
  "silbora_launcher|driver/driver.h|compiles"
  "silbora_launcher|launcher/files/stop_waits.h|compiles"
  "silbora_components|launcher/files/named_files.h|not_found"
  "silbora_dos_tools|vpc/machine.h|not_found"
  "silbora_dos_tools|driver/driver.h|not_found"
  "silbora_dos_tools|resident/resident.h|not_found"
  "silbora_dos_tools|engine/liang.h|compiles")

set(wall_probes ${CMAKE_CURRENT_BINARY_DIR}/walls)
foreach(case IN LISTS wall_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 target)
  list(GET fields 1 header)
  list(GET fields 2 expected)
  string(REGEX REPLACE "[/.]" "_" stem "${target}_${header}")
  set(probe ${wall_probes}/${stem}.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n")
  set(name walls.${stem})
  add_test(NAME ${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
            "-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,;-I>" ${probe}
    WORKING_DIRECTORY ${wall_probes}
    COMMAND_EXPAND_LISTS)
  if(expected STREQUAL "not_found")
    set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${header}: No such file or directory")
  endif()
endforeach()
