# The C declaration reader: scanner and grammar (generated into the build folder), the parse
# context, and the header parse driver that fills a TypeDatabase.
add_library(brix_ctypes_reader STATIC
  ${CMAKE_CURRENT_LIST_DIR}/const_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scan_position.cpp
  ${CMAKE_CURRENT_LIST_DIR}/name_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scopes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/working_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parse_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/c_lexer_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/c_grammar_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/header_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nvram_blocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/token_tape.cpp)
target_include_directories(brix_ctypes_reader PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brix_ctypes_reader PUBLIC brix_type_database brix_host)
# One set of rules, two scanners: compressed tables for any input, full tables for text without
# NUL bytes (see c_lexer.l).
brix_add_language(brix_ctypes_reader GRAMMAR ${CMAKE_CURRENT_LIST_DIR}/c_grammar.y
  SCANNER ${CMAKE_CURRENT_LIST_DIR}/c_lexer.l SCANNER_OPTIONS -Pcdecl_yy PUBLIC_HEADERS)
brix_add_scanner(brix_ctypes_reader ${CMAKE_CURRENT_LIST_DIR}/c_lexer.l OUTPUT c_lexer_full
  OPTIONS -Pcdecl_full_yy -Cf DEFINITIONS CDECL_FULL_TABLES)

if(BUILD_TESTING)
  project_add_gtest(ctypes_reader_test LABEL brix
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/const_value_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/c_lexer_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/c_grammar_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/header_parser_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/hostile_input_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/two_platform_parse_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/text_order_test.cpp
    LIBS brix_ctypes_reader)
endif()

# The layouts against the system C compiler's, over many generated headers (not in the Windows cross
# build: the compiler it compares with is the build machine's).
if(BUILD_TESTING AND NOT WIN32)
  project_add_gtest(ctypes_gcc_compare_test LABEL brix
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gcc_compare_test.cpp
    LIBS brix_ctypes_reader brix_platform_config)
  # The C library's, the kernel's and gcc's own headers, read by `brix -c` and compared with gcc.
  add_test(NAME ctypes/header_corpus
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/header_corpus_test.sh $<TARGET_FILE:brix>)
  set_tests_properties(ctypes/header_corpus PROPERTIES LABELS brix)
endif()
