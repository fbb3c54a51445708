# glibc_depends(PROGRAM READELF VARIABLE): the Depends field that Debian's
# libc6 gives a program linked against the GNU C library: libc6 at least at
# the newest GLIBC_ version among the symbol versions that the program needs.
# dpkg-shlibdeps works it out from libc6's symbols file; a cross toolchain's
# copy of the library has only a shlibs file, which asks for the version of
# the toolchain's own, so a cross build works it out here.
#
# As a script: cmake -D PROGRAM=... [-D READELF=readelf] -P glibc-depends.cmake
function(glibc_depends program readelf variable)
  execute_process(COMMAND ${readelf} -W -V ${program} OUTPUT_VARIABLE versions COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "Name: GLIBC_[0-9]+(\\.[0-9]+)+" needed "${versions}")
  if(NOT needed)
    message(FATAL_ERROR "${program} needs no version of the GNU C library")
  endif()
  set(newest 0)
  foreach(version IN LISTS needed)
    string(REPLACE "Name: GLIBC_" "" version ${version})
    if(version VERSION_GREATER newest)
      set(newest ${version})
    endif()
  endforeach()
  set(${variable} "libc6 (>= ${newest})" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT READELF)
    set(READELF readelf)
  endif()
  glibc_depends(${PROGRAM} ${READELF} depends)
  message(NOTICE "${depends}")
endif()
