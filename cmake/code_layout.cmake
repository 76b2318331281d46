# The layout of silbora's code in an optimised build. What a run keeps
# resident of its code is not what it executes but what the kernel maps
# around each page it touches; the few hundred functions a batch run
# executes, scattered over the program, bring most of it in. Where the
# toolchain has lld, every function gets a section of its own and the ones
# listed in cmake/hot_functions.txt come first, together (a name the
# program no longer has is passed over). Without lld, or in a debug or
# sanitizer build, the layout stays the linker's. To remake the list after
# the word loop changed: scripts/hot-functions.sh.
include(CheckLinkerFlag)

set(SILBORA_HOT_FUNCTIONS ${PROJECT_SOURCE_DIR}/cmake/hot_functions.txt)
set(SILBORA_CODE_LAYOUT OFF)
if(NOT SILBORA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug"
   AND NOT CMAKE_BUILD_TYPE STREQUAL "")
  check_linker_flag(CXX "-fuse-ld=lld" SILBORA_HAS_LLD)
  if(SILBORA_HAS_LLD)
    set(SILBORA_CODE_LAYOUT ON)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-ffunction-sections>)
  endif()
endif()

# The hot functions first in target (the program).
function(silbora_code_layout target)
  if(SILBORA_CODE_LAYOUT)
    target_link_options(${target} PRIVATE -fuse-ld=lld "LINKER:--symbol-ordering-file=${SILBORA_HOT_FUNCTIONS}"
                        "LINKER:--no-warn-symbol-ordering")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${SILBORA_HOT_FUNCTIONS})
  endif()
endfunction()
