# Run by CPack once it has made a package: makes it again with Debian's own
# tools from CPack's files, so that whoever builds it, on whatever disk, gets
# the same bytes.
#
# The Debian package: CPack adds to Installed-Size each folder's size as the
# disk it staged them on reports it (4 KiB each on ext4, less on a tmpfs, so
# the same files said 65 or 38). dpkg-deb makes it again with the size
# counted as dpkg-gencontrol counts it: each file's size in KiB rounded up,
# and 1 for each folder, the top one included.
#
# The tarball: CPack gives each entry the owner of the file it packs, the
# user who builds. GNU tar makes it again with every entry root's, as a
# distributor's are, in the order of their names, with the same modes and
# times.
find_program(DPKG_DEB dpkg-deb)
find_program(TAR tar REQUIRED)
find_program(GZIP gzip REQUIRED)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/repack)
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})

  if(package MATCHES "\\.deb$")
    if(NOT DPKG_DEB)
      message(FATAL_ERROR "dpkg-deb (dpkg) is needed to make the Debian package")
    endif()
    execute_process(COMMAND ${DPKG_DEB} --raw-extract ${package} ${tree}/deb COMMAND_ERROR_IS_FATAL ANY)
    set(kib 1) # ./ itself
    file(GLOB_RECURSE entries LIST_DIRECTORIES true ${tree}/deb/*)
    list(FILTER entries EXCLUDE REGEX "^${tree}/deb/DEBIAN(/|$)")
    foreach(entry IN LISTS entries)
      if(IS_DIRECTORY ${entry})
        math(EXPR kib "${kib} + 1")
      else()
        file(SIZE ${entry} bytes)
        math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
      endif()
    endforeach()
    file(READ ${tree}/deb/DEBIAN/control control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control "${control}")
    file(WRITE ${tree}/deb/DEBIAN/control "${control}")
    # (Folders made by the extraction follow the umask; dpkg-deb wants these
    # two as a package has them.)
    file(CHMOD ${tree}/deb ${tree}/deb/DEBIAN DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip --build ${tree}/deb ${package}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  elseif(package MATCHES "\\.tar\\.gz$")
    # Unpacked with the modes and times CPack gave (-p: not the umask's).
    execute_process(COMMAND ${TAR} -xpzf ${package} -C ${tree} COMMAND_ERROR_IS_FATAL ANY)
    # The top folder, which CPack's tarball may leave the unpacking to make,
    # is as the others are: readable by all, and no newer than the last
    # commit where the time is set by it.
    file(GLOB top RELATIVE ${tree} ${tree}/*)
    file(CHMOD ${tree}/${top} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(clamp "")
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
      set(clamp --mtime=@$ENV{SOURCE_DATE_EPOCH} --clamp-mtime)
    endif()
    execute_process(COMMAND ${TAR} --sort=name --owner=root:0 --group=root:0 --format=gnu ${clamp} -C ${tree}
                            -cf - ${top}
                    COMMAND ${GZIP} -9 -n OUTPUT_FILE ${package} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
