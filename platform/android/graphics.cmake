# The platform stand-ins the composer uses: utilities (references, threads, locks, containers,
# clocks, tracer, properties), UI (rectangles, regions, transforms, graphic buffers), the hardware
# module and composer records, the compositor's state and the EGL/GLES calls.
# A shared library, so that the composer module and the program that loads it see one copy of the
# process-wide state (properties, compositor statics, recorded calls).
find_package(Threads REQUIRED)

add_library(android_platform SHARED
  ${CMAKE_CURRENT_LIST_DIR}/src/RefBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Threads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Timers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/String8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Trace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/properties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Region.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/GraphicBuffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Compositor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/egl.cpp)
target_include_directories(android_platform PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_link_libraries(android_platform PUBLIC Threads::Threads)


project_add_gtest(android_platform_test LABEL composer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/refbase_thread_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ui_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/services_test.cpp
  LIBS android_platform)
