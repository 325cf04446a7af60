# The composer module: overlay manager, vsync/display/trigger threads, the device and its module
# record, built as hwcomposer.kr4410.so; its tests; and the hwc-sim compositor simulator.
add_library(hwc_module OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/OverlayManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplayThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VSyncThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FBThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplayConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Hw2dEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HWComposer.cpp)
target_include_directories(hwc_module PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hwc_module PUBLIC hwc_overlay)
# Template statics (the singletons) as plain weak symbols rather than process-unique ones, which
# would make the loader keep the module mapped after dlclose and skip its unload cleanup.
# The overlay objects linked into the module need the same (they instantiate a singleton too).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(hwc_module PRIVATE -fno-gnu-unique)
  target_compile_options(hwc_overlay PRIVATE -fno-gnu-unique)
endif()
set(HWC_MODULE_AUTHOR "KR4410 display team" CACHE STRING "Author named in the composer's module record")
target_compile_definitions(hwc_module PRIVATE HWC_MODULE_AUTHOR="${HWC_MODULE_AUTHOR}")

add_library(hwcomposer.kr4410 SHARED $<TARGET_OBJECTS:hwc_module>)
set_target_properties(hwcomposer.kr4410 PROPERTIES PREFIX "")
target_link_libraries(hwcomposer.kr4410 PRIVATE hwc_overlay)

project_add_gtest(hwc_module_test LABEL composer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/OverlayManager_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DisplayThreads_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HWComposer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Hw2dEngine_test.cpp
  LIBS hwc_module
  TIMEOUT 120)

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/sim/CMakeLists.txt)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/sim ${CMAKE_CURRENT_BINARY_DIR}/sim)
endif()
