# The portable run-time's sources, read by this folder's CMakeLists.txt, by
# the DOS build and by the fuzz project.
set(silbora_runtime_sources
  ${CMAKE_CURRENT_LIST_DIR}/runtime/format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime/heap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime/runtime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime/strings.cpp)
