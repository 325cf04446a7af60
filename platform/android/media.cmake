# Media framework stand-ins for the soft audio decoder: the software OpenMAX component base
# classes, AString, the media type names, our OpenMAX additions, and the platform log.
# Only the audio decoder uses them.
if(NOT BUILD_AUDIO)
  return()
endif()

find_package(Threads REQUIRED)

set(MEDIA_DIR ${CMAKE_CURRENT_LIST_DIR}/media)

add_library(android_media_log STATIC ${CMAKE_CURRENT_LIST_DIR}/log/log.cpp)
target_include_directories(android_media_log PUBLIC ${CMAKE_CURRENT_LIST_DIR}/log/include)

add_library(android_media STATIC
  ${MEDIA_DIR}/MediaDefs.cpp
  ${MEDIA_DIR}/SoftOMXComponent.cpp
  ${MEDIA_DIR}/SimpleSoftOMXComponent.cpp)
target_include_directories(android_media PUBLIC ${MEDIA_DIR}/include)
target_link_libraries(android_media PUBLIC android_media_log Threads::Threads)

project_add_gtest(SimpleSoftOMXComponent_test LABEL audio
  SOURCES ${MEDIA_DIR}/SimpleSoftOMXComponent_test.cpp
  LIBS android_media)
