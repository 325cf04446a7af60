# The type model of one platform (records, type codes, layout rules).
add_library(brix_type_database STATIC ${CMAKE_CURRENT_LIST_DIR}/ident.cpp ${CMAKE_CURRENT_LIST_DIR}/type_database.cpp
)
target_include_directories(brix_type_database PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brix_type_database PUBLIC brix_host brix_base)

project_add_gtest(type_database_test LABEL brix
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/type_database_test.cpp ${CMAKE_CURRENT_LIST_DIR}/ident_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/flat_table_test.cpp
  LIBS brix_type_database)
