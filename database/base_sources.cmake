add_library(lorvan_base STATIC
  ${CMAKE_CURRENT_LIST_DIR}/table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/database_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lorvan_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import.cpp
  ${CMAKE_CURRENT_LIST_DIR}/browse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_tree.cpp)
target_include_directories(lorvan_base PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lorvan_base PUBLIC record_format tree_picture utf8_text same_file atomic_file PRIVATE SQLite::SQLite3)
