# The platform configuration reader (flex scanner and bison grammar generated into the build folder).
add_library(brix_platform_config STATIC ${CMAKE_CURRENT_LIST_DIR}/platform_config.cpp)
target_include_directories(brix_platform_config PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brix_platform_config PUBLIC brix_type_database)
brix_add_language(brix_platform_config NAME platform_config
  GRAMMAR ${CMAKE_CURRENT_LIST_DIR}/platform_config.y SCANNER ${CMAKE_CURRENT_LIST_DIR}/platform_config.l)

project_add_gtest(platform_config_test LABEL brix
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_config_test.cpp
  LIBS brix_platform_config brix_host)
