# project_add_gtest(NAME LABEL <label> SOURCES <files...> LIBS <libs...> [TIMEOUT <s>])
# Builds one GoogleTest binary and registers its tests with CTest under a label
# (brix, composer, audio), so that each sanitizer build runs the tests it is meant for.
#
# In the Windows cross build (cmake/mingw-w64.cmake) GoogleTest is built from Debian's source package,
# every test runs under Wine in a prefix that the test run makes afresh (the fixture "wine_prefix"),
# and each test binary is one CTest test: a Wine process start costs far more than a test case.
if(BUILD_TESTING)
  enable_testing()
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
    if(NOT EXISTS ${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
      message(FATAL_ERROR "GoogleTest sources not found in ${GOOGLETEST_SOURCE_DIR} (Debian package googletest)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

    find_program(WINE_PROGRAM NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
    find_program(WINE_PROGRAM NAMES wine64 wine)
    set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
    add_test(NAME wine/prefix COMMAND ${CMAKE_BINARY_DIR}/wine-run --new-prefix)
    add_test(NAME wine/stop COMMAND ${CMAKE_BINARY_DIR}/wine-run --stop)
    set_tests_properties(wine/prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
    set_tests_properties(wine/stop PROPERTIES FIXTURES_CLEANUP wine_prefix)
  else()
    find_package(GTest REQUIRED)
    include(GoogleTest)
  endif()
endif()

function(project_add_gtest name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
    project_test_runs_under_wine(${name})
  else()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# project_test_runs_under_wine(TEST...): tests of the Windows cross build that start a Windows program
# get the Wine prefix fixture, and the wrapper that runs a program under Wine in $BRIX_WINE.
function(project_test_runs_under_wine)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine_prefix
      ENVIRONMENT BRIX_WINE=${CMAKE_BINARY_DIR}/wine-run)
  endif()
endfunction()
