add_library(lorvan_reports STATIC ${CMAKE_CURRENT_LIST_DIR}/reports/reports_stub.cpp)
target_link_libraries(lorvan_reports PUBLIC lorvan_base)
