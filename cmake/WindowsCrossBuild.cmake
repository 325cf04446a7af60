# Settings of the Windows cross build (cmake/mingw-w64.cmake): where its programs go, and the
# header-only libraries that it takes from the build machine.

# brix.exe and the test programs all go into one folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
# Unicode Windows API (the W functions) throughout, and the C library's formatted output as C99 has it
# ("%zu", "%lld"), so that generated text is the same as on Linux.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX __USE_MINGW_ANSI_STDIO=1)

# nlohmann-json is header-only: its Debian headers serve the cross build too. They are reached through a
# folder of their own, since the build machine's /usr/include must not be searched by the cross compiler.
set(_cross_include ${CMAKE_BINARY_DIR}/cross-include)
file(MAKE_DIRECTORY ${_cross_include})
if(EXISTS /usr/include/nlohmann AND NOT EXISTS ${_cross_include}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${_cross_include}/nlohmann SYMBOLIC)
endif()
set(_cross_packages ${CMAKE_BINARY_DIR}/cross-packages)
file(WRITE ${_cross_packages}/nlohmann_json/nlohmann_jsonConfig.cmake "\
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_cross_include})
endif()
")
set(nlohmann_json_DIR ${_cross_packages}/nlohmann_json CACHE PATH "" FORCE)
