# The DOS programs only the DOS tests and the benchmark use, built by the
# DOS package's toolchain (dos/CMakeLists.txt includes this file after
# dos_program) into testing/ of the DOS build folder: dos_test_programs
# lists them. To add one: a dos_program() here, its output appended to
# dos_test_programs.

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

# a program that leaves old bytes in the memory that is free, for the tests only
dos_program(dirtymem OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/testing/DIRTYMEM.COM
  SCRIPT ${PROJECT_SOURCE_DIR}/dos/com.ld
  INCLUDES ${PROJECT_SOURCE_DIR}/dos
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dirty_memory.cpp)

# the settings grammar over the host test's table of cases, for the tests only
dos_program(setcheck OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/testing/SETCHECK.COM
  SCRIPT ${PROJECT_SOURCE_DIR}/dos/com.ld
  INCLUDES ${PROJECT_SOURCE_DIR}/dos ${contracts_include} ${PROJECT_SOURCE_DIR}/tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_check.cpp
          ${PROJECT_SOURCE_DIR}/contracts/settings/resident_settings.cpp)

# a resident dictionary of another kind, for the tests only: RESIDENT.COM's
# own sources, serving codes 0 to 3 and clearing the carry flag for any
# other code without doing anything
set(dos_dir ${PROJECT_SOURCE_DIR}/dos)
dos_program(foreign OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/testing/FOREIGN.COM SCRIPT ${dos_dir}/resident.ld
  INCLUDES ${dos_dir} ${contracts_include}
  DEFINES RESIDENT_OF_ANOTHER_KIND
  SOURCES ${dos_dir}/tsr/resident.cpp ${dos_dir}/tsr/command_line.cpp ${dos_dir}/tsr/installed.cpp
          ${dos_dir}/tsr/pattern_check.cpp ${dos_dir}/tsr/language_record.cpp ${dos_dir}/engine/liang.cpp
          ${dos_dir}/common/overlay_load.cpp ${dos_dir}/common/far_entry.cpp ${dos_dir}/common/crc_run.cpp
          ${dos_dir}/common/dos_read.cpp
          ${PROJECT_SOURCE_DIR}/contracts/settings/resident_settings.cpp ${dos_dir}/core/support.cpp)

# the DOS clock read inside a session, for the tests and the benchmark
dos_program(clock OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/testing/CLOCK.COM
  SCRIPT ${PROJECT_SOURCE_DIR}/dos/com.ld
  INCLUDES ${PROJECT_SOURCE_DIR}/dos
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dos_clock.cpp)

set(dos_test_programs ${CMAKE_CURRENT_BINARY_DIR}/testing/HOSTILE.DH1 ${CMAKE_CURRENT_BINARY_DIR}/testing/RESPROBE.COM
    ${CMAKE_CURRENT_BINARY_DIR}/testing/EATMEM.COM ${CMAKE_CURRENT_BINARY_DIR}/testing/SETCHECK.COM
    ${CMAKE_CURRENT_BINARY_DIR}/testing/FOREIGN.COM ${CMAKE_CURRENT_BINARY_DIR}/testing/DIRTYMEM.COM
    ${CMAKE_CURRENT_BINARY_DIR}/testing/CLOCK.COM)
