# Reads architectures.txt, the table of the Linux processors that weekday is
# released for. A build tree that reads it is configured again when it
# changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/architectures.txt)

# weekday_architectures(VARIABLE): Debian's names for all of them, in order.
function(weekday_architectures variable)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/architectures.txt rows REGEX "^[a-z]")
  list(TRANSFORM rows REPLACE " .*" "")
  set(${variable} ${rows} PARENT_SCOPE)
endfunction()

# weekday_architecture(COLUMN VALUE): the row whose COLUMN is VALUE, as
# arch_debian, arch_triplet, arch_qemu, arch_cpu, arch_musl, arch_tarball,
# arch_deb and arch_musl_since; arch_debian is empty where no row has it.
set(weekday_architecture_columns debian triplet qemu cpu musl tarball deb musl_since)
function(weekday_architecture column value)
  set(columns ${weekday_architecture_columns})
  list(FIND columns ${column} index)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/architectures.txt rows REGEX "^[a-z]")
  foreach(name IN LISTS columns)
    set(arch_${name} "" PARENT_SCOPE)
  endforeach()
  foreach(row IN LISTS rows)
    string(REGEX REPLACE " +" ";" fields "${row}")
    list(GET fields ${index} field)
    if(field STREQUAL value)
      foreach(name IN LISTS columns)
        list(POP_FRONT fields field)
        set(arch_${name} ${field} PARENT_SCOPE)
      endforeach()
      return()
    endif()
  endforeach()
endfunction()

# weekday_target_architecture(): the row of the processor that the C++
# compiler builds for, by its GNU triplet (clang's has a vendor too:
# x86_64-pc-linux-gnu).
function(weekday_target_architecture)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE triplet
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REGEX REPLACE "^([^-]+)-(pc|unknown)-" "\\1-" triplet "${triplet}")
  weekday_architecture(triplet "${triplet}")
  foreach(name IN LISTS weekday_architecture_columns)
    set(arch_${name} "${arch_${name}}" PARENT_SCOPE)
  endforeach()
endfunction()
