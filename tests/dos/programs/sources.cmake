# The DOS programs only the DOS tests use, built by the DOS package's
# toolchain (dos/CMakeLists.txt includes this file after dos_program) into
# testing/ of the DOS build folder: dos_test_programs lists them. To add
# one: a dos_program() here, its output appended to dos_test_programs.

# a module for the tests only, kept out of the package
dos_program(hostile OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/testing/HOSTILE.DH1
  SCRIPT ${PROJECT_SOURCE_DIR}/dos/module.ld
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hostile_module.cpp)

# a look at the loaded resident dictionary, for the tests only
dos_program(resprobe OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/testing/RESPROBE.COM
  SCRIPT ${PROJECT_SOURCE_DIR}/dos/com.ld
  INCLUDES ${PROJECT_SOURCE_DIR}/dos ${contracts_include}
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/resident_probe.cpp)

# a program that leaves only so much memory free, for the tests only
dos_program(eatmem OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/testing/EATMEM.COM
  SCRIPT ${PROJECT_SOURCE_DIR}/dos/com.ld
  INCLUDES ${PROJECT_SOURCE_DIR}/dos
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/eat_memory.cpp)

# the settings grammar over the host test's table of cases, for the tests only
dos_program(setcheck OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/testing/SETCHECK.COM
  SCRIPT ${PROJECT_SOURCE_DIR}/dos/com.ld
  INCLUDES ${PROJECT_SOURCE_DIR}/dos ${contracts_include} ${PROJECT_SOURCE_DIR}/tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_check.cpp
          ${PROJECT_SOURCE_DIR}/contracts/settings/resident_settings.cpp)

set(dos_test_programs ${CMAKE_CURRENT_BINARY_DIR}/testing/HOSTILE.DH1 ${CMAKE_CURRENT_BINARY_DIR}/testing/RESPROBE.COM
    ${CMAKE_CURRENT_BINARY_DIR}/testing/EATMEM.COM ${CMAKE_CURRENT_BINARY_DIR}/testing/SETCHECK.COM)
