# The input languages of brix: a bison grammar and a flex scanner per language, generated into the build
# folder and compiled into the library that reads the language. Every language is set up by these two
# functions, so that the generator flags and the warnings left on generated code are the same for all.
#
# brix_add_language(<target> GRAMMAR <file.y> SCANNER <file.l> [NAME <stem>] [PUBLIC_HEADERS]
#                   [SCANNER_OPTIONS <flex option>...])
#   Adds the parser and the scanner to <target>. The generated files go into <target>_gen in this
#   folder's build folder and are named after the grammar and scanner files (c_grammar.y gives
#   c_grammar.cpp and c_grammar.hpp), or <stem>_grammar.cpp, <stem>_grammar.hpp and <stem>_scanner.cpp
#   with NAME (for a grammar and a scanner whose files share a stem). The folder is on <target>'s include
#   path, also for its users with PUBLIC_HEADERS (when its headers include the grammar's header).
#
# brix_add_scanner(<target> <file.l> OUTPUT <stem> [OPTIONS <flex option>...] [DEFINITIONS <macro>...])
#   A further scanner from the same rules (say, with other table options), generated as <stem>.cpp and
#   compiled with DEFINITIONS; it reads the tokens of the grammar that <target> already has.
find_package(FLEX 2.6 REQUIRED)
find_package(BISON 3.0 REQUIRED)

# A conflict in a grammar fails the build: every language is meant to be LALR(1) without conflicts.
set(BRIX_BISON_FLAGS "-Wall -Werror=conflicts-sr -Werror=conflicts-rr")
# The code that flex writes compares signed with unsigned lengths and leaves helpers unused.
set(BRIX_SCANNER_WARNINGS -Wno-sign-compare -Wno-unused-function -Wno-unused-parameter)

function(_brix_language_folder target out)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_gen)
  file(MAKE_DIRECTORY ${folder})
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

function(brix_add_scanner target source)
  cmake_parse_arguments(S "" "OUTPUT" "OPTIONS;DEFINITIONS" ${ARGN})
  if(NOT S_OUTPUT)
    message(FATAL_ERROR "brix_add_scanner(${target} ${source}): OUTPUT is missing")
  endif()
  _brix_language_folder(${target} folder)
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  list(JOIN S_OPTIONS " " options)
  flex_target(${target}_${S_OUTPUT} ${source} ${folder}/${S_OUTPUT}.cpp COMPILE_FLAGS "${options}")
  set(generated ${FLEX_${target}_${S_OUTPUT}_OUTPUTS})
  target_sources(${target} PRIVATE ${generated})
  set_source_files_properties(${generated} PROPERTIES COMPILE_OPTIONS "${BRIX_SCANNER_WARNINGS}")
  if(S_DEFINITIONS)
    set_source_files_properties(${generated} PROPERTIES COMPILE_DEFINITIONS "${S_DEFINITIONS}")
  endif()
  # The scanner includes the grammar's header: it is compiled after that header is generated.
  get_target_property(grammar ${target} BRIX_GRAMMAR_OUTPUTS)
  if(grammar)
    set_property(SOURCE ${generated} APPEND PROPERTY OBJECT_DEPENDS ${grammar})
  endif()
endfunction()

function(brix_add_language target)
  cmake_parse_arguments(L "PUBLIC_HEADERS" "GRAMMAR;SCANNER;NAME" "SCANNER_OPTIONS" ${ARGN})
  if(NOT L_GRAMMAR OR NOT L_SCANNER)
    message(FATAL_ERROR "brix_add_language(${target}): GRAMMAR and SCANNER are both needed")
  endif()
  if(L_NAME)
    set(grammar_stem ${L_NAME}_grammar)
    set(scanner_stem ${L_NAME}_scanner)
  else()
    cmake_path(GET L_GRAMMAR STEM grammar_stem)
    cmake_path(GET L_SCANNER STEM scanner_stem)
  endif()
  _brix_language_folder(${target} folder)
  cmake_path(ABSOLUTE_PATH L_GRAMMAR BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  bison_target(${target}_${grammar_stem} ${L_GRAMMAR} ${folder}/${grammar_stem}.cpp
    DEFINES_FILE ${folder}/${grammar_stem}.hpp
    COMPILE_FLAGS "${BRIX_BISON_FLAGS}")
  set(grammar ${BISON_${target}_${grammar_stem}_OUTPUTS})
  target_sources(${target} PRIVATE ${grammar})
  set_property(TARGET ${target} APPEND PROPERTY BRIX_GRAMMAR_OUTPUTS ${grammar})
  if(L_PUBLIC_HEADERS)
    target_include_directories(${target} PUBLIC ${folder})
  else()
    target_include_directories(${target} PRIVATE ${folder})
  endif()
  brix_add_scanner(${target} ${L_SCANNER} OUTPUT ${scanner_stem} OPTIONS ${L_SCANNER_OPTIONS})
endfunction()
