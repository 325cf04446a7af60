# The platform configuration reader (flex scanner and bison grammar generated into the build folder).
find_package(FLEX REQUIRED)
find_package(BISON REQUIRED)

set(_pcfg_gen ${CMAKE_CURRENT_BINARY_DIR}/platform_config_gen)
file(MAKE_DIRECTORY ${_pcfg_gen})
bison_target(PlatformConfigGrammar ${CMAKE_CURRENT_LIST_DIR}/platform_config.y
  ${_pcfg_gen}/platform_config_grammar.cpp
  DEFINES_FILE ${_pcfg_gen}/platform_config_grammar.hpp)
flex_target(PlatformConfigScanner ${CMAKE_CURRENT_LIST_DIR}/platform_config.l
  ${_pcfg_gen}/platform_config_scanner.cpp)
add_flex_bison_dependency(PlatformConfigScanner PlatformConfigGrammar)

add_library(brix_platform_config STATIC
  ${CMAKE_CURRENT_LIST_DIR}/platform_config.cpp
  ${BISON_PlatformConfigGrammar_OUTPUTS}
  ${FLEX_PlatformConfigScanner_OUTPUTS})
target_include_directories(brix_platform_config PUBLIC ${CMAKE_CURRENT_LIST_DIR} PRIVATE ${_pcfg_gen})
target_link_libraries(brix_platform_config PUBLIC brix_type_database)
# Generated scanners compare signed and unsigned values and leave helpers unused.
set_source_files_properties(${FLEX_PlatformConfigScanner_OUTPUTS} PROPERTIES
  COMPILE_OPTIONS "-Wno-sign-compare;-Wno-unused-function;-Wno-unused-parameter")

project_add_gtest(platform_config_test LABEL brix
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_config_test.cpp
  LIBS brix_platform_config brix_host)
