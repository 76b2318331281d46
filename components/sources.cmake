# The module stand-in's sources, read by this folder's CMakeLists.txt and by
# the fuzz project.
set(silbora_module_standin_sources
  ${CMAKE_CURRENT_LIST_DIR}/native_ids.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module/exception_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module/libhyphen_heap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module/hyphen_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module/module_standin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module/pattern_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module/pattern_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module/pattern_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module/word_points.cpp)
