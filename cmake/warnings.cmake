# The warning policy: -Wall -Wextra -Wpedantic everywhere; warnings are
# errors only where a preset asks for it (SILBORA_WERROR: dev, sanitize),
# since a user's build on a newer compiler must not stop at a warning it
# adds. (The DOS package's objects, compiled outside CMake's own rules,
# take the same warnings in cmake/dos_toolchain.cmake.)
set(SILBORA_WARNING_FLAGS -Wall -Wextra -Wpedantic)
if(SILBORA_WERROR)
  list(APPEND SILBORA_WARNING_FLAGS -Werror)
endif()
add_compile_options(${SILBORA_WARNING_FLAGS})

if(SILBORA_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12's optimiser reports out-of-bounds reads and overlaps inside the
  # standard library that cannot happen (its known false positives at -O2);
  # they stay warnings in optimised builds.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Wno-error=restrict>
                      $<$<NOT:$<CONFIG:Debug>>:-Wno-error=array-bounds>
                      $<$<NOT:$<CONFIG:Debug>>:-Wno-error=stringop-overread>
                      $<$<NOT:$<CONFIG:Debug>>:-Wno-error=stringop-overflow>)
endif()
