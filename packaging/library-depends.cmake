# library_depends(PROGRAM READELF VARIABLE): the Depends field that
# dpkg-shlibdeps gives a program built natively against Debian's libraries,
# for one cross-built: libc6 at least at the newest GLIBC_ version among the
# symbol versions that the program needs, and, where it needs libgcc_s (as
# 32-bit ARM programs do, for the unwinding routines that C++ code names),
# libgcc-s1 at least at the newest GCC_ version. dpkg-shlibdeps works them
# out from the libraries' symbols files; a cross toolchain's copy of the C
# library has only a shlibs file, which asks for the version of the
# toolchain's own, so a cross build works them out here.
#
# As a script: cmake -D PROGRAM=... [-D READELF=readelf] -P library-depends.cmake

# newest_version(NODE VERSIONS VARIABLE): the newest NODE_x.y among the
# version references that readelf -V lists, or nothing.
function(newest_version node versions variable)
  string(REGEX MATCHALL "Name: ${node}_[0-9]+(\\.[0-9]+)+" needed "${versions}")
  set(newest "")
  foreach(version IN LISTS needed)
    string(REPLACE "Name: ${node}_" "" version ${version})
    if(NOT newest OR version VERSION_GREATER newest)
      set(newest ${version})
    endif()
  endforeach()
  set(${variable} "${newest}" PARENT_SCOPE)
endfunction()

function(library_depends program readelf variable)
  execute_process(COMMAND ${readelf} -W -d -V ${program} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
  newest_version(GLIBC "${dynamic}" libc)
  if(NOT libc)
    message(FATAL_ERROR "${program} needs no version of the GNU C library")
  endif()
  set(depends "libc6 (>= ${libc})")
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]]*\\]" libraries "${dynamic}")
  foreach(library IN LISTS libraries)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" library "${library}")
    if(library STREQUAL "libgcc_s.so.1")
      newest_version(GCC "${dynamic}" gcc)
      list(APPEND depends "libgcc-s1 (>= ${gcc})")
    elseif(NOT library MATCHES "^(libc\\.so\\.6|ld-linux.*\\.so\\.[0-9]+|ld64\\.so\\.[0-9]+)$")
      message(FATAL_ERROR "${program} needs ${library}, which this file does not know the package of")
    endif()
  endforeach()
  list(JOIN depends ", " depends)
  set(${variable} "${depends}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT READELF)
    set(READELF readelf)
  endif()
  library_depends(${PROGRAM} ${READELF} depends)
  message(NOTICE "${depends}")
endif()
