# What `make package` puts into the Debian package (and, in the Windows cross build, the zip of brix.exe):
# brix on the PATH, the composer module and the audio component each beside the program that loads them,
# the README and the job pages, and the CMake module that firmware builds find with find_package(Brix).
include(GNUInstallDirs)

# The composer's and the decoder's libraries live in one private folder; the programs find them there.
set(BRIX_PRIVATE_DIR ${CMAKE_INSTALL_LIBDIR}/brix)
set(BRIX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/brix)

if(WIN32)
  # The zip: brix.exe at the top, its pages beside it. Only brix.exe is built for it (scripts/windows
  # build), not the tests.
  set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
  if(TARGET brix)
    install(TARGETS brix RUNTIME DESTINATION .)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/jobs DESTINATION . FILES_MATCHING PATTERN "*.md")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME brix-windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  if(TARGET brix)
    install(TARGETS brix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  foreach(target hwc-sim hwcomposer.kr4410 hwc_driver android_platform omx-decode softaudiodec)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
      install(TARGETS ${target} RUNTIME DESTINATION ${BRIX_PRIVATE_DIR} LIBRARY DESTINATION ${BRIX_PRIVATE_DIR})
    endif()
  endforeach()
  # hwc-sim loads the module from the folder it really lives in, so a link on the PATH is enough.
  foreach(program hwc-sim omx-decode)
    if(TARGET ${program})
      file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${BRIX_PRIVATE_DIR}/${program})
      file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package-links)
      file(CREATE_LINK ${link_target} ${CMAKE_BINARY_DIR}/package-links/${program} SYMBOLIC)
      install(FILES ${CMAKE_BINARY_DIR}/package-links/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${BRIX_DOC_DIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/jobs DESTINATION ${BRIX_DOC_DIR} FILES_MATCHING PATTERN "*.md")
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/brix/BrixConfig.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Brix)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME brix)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The brix developers <brix@localhost>")
  # The shared libraries of Debian that the programs link, found by dpkg-shlibdeps; the private folder
  # holds the package's own.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
endif()

# Programs without their debugging sections: a quarter of the size, and the package builds faster.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_VERSION 4.0.0)
set(CPACK_PACKAGE_CONTACT "The brix developers <brix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "firmware information tool brix, the hwcomposer.kr4410 composer module and the libsoftaudiodec decoder")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)
