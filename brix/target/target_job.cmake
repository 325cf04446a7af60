# The NVRAM data language (library brix_nvram, also used by the custom information job) and the
# target information job `-c` (library brix_target, linked into brix by the driver).
if(TARGET brix_database AND TARGET brix_type_database)
  add_library(brix_nvram STATIC
    ${CMAKE_CURRENT_LIST_DIR}/nvram_context.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nvram_parser.cpp)
  target_include_directories(brix_nvram PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(brix_nvram PUBLIC brix_database brix_type_database brix_ctypes_reader)
  # Full tables: the scanner reads the blocks of headers of many megabytes, and whole headers at times.
  brix_add_language(brix_nvram
    GRAMMAR ${CMAKE_CURRENT_LIST_DIR}/nvram_grammar.y SCANNER ${CMAKE_CURRENT_LIST_DIR}/nvram_lexer.l
    SCANNER_OPTIONS -Cf)

  project_add_gtest(nvram_parser_test LABEL brix
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/nvram_parser_test.cpp
    LIBS brix_nvram brix_ctypes_reader)
endif()

if(TARGET brix_nvram AND TARGET brix_ctypes_reader AND TARGET brix_platform_config AND TARGET brix_host)
  add_library(brix_target STATIC ${CMAKE_CURRENT_LIST_DIR}/target_job.cpp)
  target_include_directories(brix_target PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(brix_target PUBLIC brix_nvram brix_ctypes_reader brix_platform_config brix_host
    brix_database)

  project_add_gtest(target_job_test LABEL brix
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/target_job_test.cpp
    LIBS brix_target brix_host_fake)
endif()
