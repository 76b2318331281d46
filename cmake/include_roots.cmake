# Each part is seen under its own name ("vpc/machine.h") through an include
# root of its own in the build tree, a folder holding only a link to the
# part's folder. A target sees a part only when it links the part's
# library, so an include across a wall does not compile (tests/walls.cmake
# shows it). The fuzz project makes its roots the same way.
#   silbora_include_root(TARGET SCOPE PART [FOLDER])
# PART is the name includes use; FOLDER the part's folder relative to the
# source root (default: PART).
get_filename_component(SILBORA_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(SILBORA_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

function(silbora_include_root target scope part)
  set(folder ${part})
  if(ARGC GREATER 3)
    set(folder ${ARGV3})
  endif()
  set(root ${SILBORA_INCLUDE_ROOTS}/${part})
  set(link ${root}/${part})
  set(points_at "")
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} points_at)
  endif()
  if(NOT points_at STREQUAL "${SILBORA_SOURCE_ROOT}/${folder}")
    file(REMOVE ${link})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${SILBORA_SOURCE_ROOT}/${folder} ${link} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
