# The virtual PC's sources, read by this folder's CMakeLists.txt and by the
# fuzz project.
set(silbora_vpc_sources
  ${CMAKE_CURRENT_LIST_DIR}/confined_walk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_overlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform_core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_bios.cpp)
