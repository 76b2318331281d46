# The system's sources, read by this folder's CMakeLists.txt, by the DOS
# build and by the fuzz project (which takes the message loader alone).
set(silbora_messages_sources
  ${CMAKE_CURRENT_LIST_DIR}/messages/catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messages/message_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messages/search_path.cpp)
set(silbora_system_sources
  ${CMAKE_CURRENT_LIST_DIR}/console/line_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver/startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver/word_query_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hyphen/hyphen_link.cpp
  ${silbora_messages_sources}
  ${CMAKE_CURRENT_LIST_DIR}/resident/resident_link.cpp)
