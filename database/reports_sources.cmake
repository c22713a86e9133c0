add_library(lorvan_reports STATIC
  ${CMAKE_CURRENT_LIST_DIR}/writeback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reports/statistics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reports/compare.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reports/text_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reports/report_file.cpp)
target_link_libraries(lorvan_reports PUBLIC lorvan_base atomic_file)
