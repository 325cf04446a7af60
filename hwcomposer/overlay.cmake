# The overlay path's buffer queue and overlay nodes, and their tests.
add_library(hwc_overlay STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DisplayBufferQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OverlayNode.cpp)
target_include_directories(hwc_overlay PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hwc_overlay PUBLIC android_platform hwc_driver)

project_add_gtest(hwc_overlay_test LABEL composer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DisplayBufferQueue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayNode_test.cpp
  LIBS hwc_overlay
  TIMEOUT 120)
