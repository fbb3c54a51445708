# Read by CPack for each generator: the Debian package has the program
# linked against the system's C library, the tarball the one that needs none;
# the tarball and the zip put everything under a folder of their own name.
if(CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL static_program documentation)
else()
  set(CPACK_COMPONENTS_ALL program documentation)
endif()

if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_WEEKDAY_CROSS_READELF)
  include(${CMAKE_CURRENT_LIST_DIR}/library-depends.cmake)
  library_depends(${CPACK_WEEKDAY_PROGRAM} ${CPACK_WEEKDAY_CROSS_READELF} CPACK_DEBIAN_PACKAGE_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
endif()
