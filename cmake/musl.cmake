# musl, the C library made for static linking, as Debian's musl-dev installs
# it for each processor (musl-dev:armhf and so on, side by side): the
# tarball's program is linked statically against it, as a static PIE.
#
# It is built the way musl supports: compiled against musl's headers alone
# (the gcc specs of musl-dev put them in place of every system header, the
# C++ library's included), and linked from musl's start files and library
# with the compiler's own runtime, libgcc, and nothing of the GNU C library
# or the C++ library. The program's code uses C's headers only and takes
# nothing from the C++ library, so the same files build either way. Needs
# the processor's row of architectures.txt (weekday_target_architecture).

# Where musl-dev puts them, by the table, unless WEEKDAY_MUSL_DIR names
# another musl (which is then not the table's to keep up to date).
set(WEEKDAY_MUSL_DIR "" CACHE PATH
                         "musl's start files, library and gcc specs (default: musl-dev's, by cmake/architectures.txt)")
set(musl_dir "${WEEKDAY_MUSL_DIR}")
if(NOT musl_dir AND arch_musl)
  set(musl_dir /usr/lib/${arch_musl})
endif()

# weekday_find_musl(ARCH DIR VARIABLE): VARIABLE is ON where musl-dev for
# ARCH (Debian's name) is in DIR. Where dpkg has it installed elsewhere than
# DIR, the table is wrong: that is an error, not a program quietly left out.
function(weekday_find_musl arch dir variable)
  if(EXISTS "${dir}/musl-gcc.specs" AND EXISTS "${dir}/rcrt1.o" AND EXISTS "${dir}/libc.a")
    set(${variable} ON PARENT_SCOPE)
    return()
  endif()
  set(${variable} OFF PARENT_SCOPE)
  execute_process(COMMAND dpkg-query -L musl-dev:${arch} RESULT_VARIABLE status OUTPUT_VARIABLE files ERROR_QUIET)
  if(status EQUAL 0 AND files MATCHES "(^|\n)([^\n]*)/musl-gcc.specs")
    message(FATAL_ERROR "musl-dev:${arch} is installed in ${CMAKE_MATCH_2}, not in ${dir}, "
                        "where cmake/architectures.txt says: its row is wrong")
  endif()
endfunction()

# musl_found: whether musl is in musl_dir.
set(musl_found OFF)
if(NOT WEEKDAY_MUSL_DIR AND arch_debian)
  weekday_find_musl(${arch_debian} "${musl_dir}" musl_found)
elseif(EXISTS "${musl_dir}/musl-gcc.specs" AND EXISTS "${musl_dir}/rcrt1.o" AND EXISTS "${musl_dir}/libc.a")
  set(musl_found ON)
endif()

# The compiler's own start files and runtime, which musl's are linked with.
if(musl_found AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  foreach(file crtbeginS.o crtendS.o libgcc.a libgcc_eh.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file} OUTPUT_VARIABLE path
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(MAKE_C_IDENTIFIER ${file} name)
    set(${name} ${path})
  endforeach()
endif()

# weekday_link_with_musl(TARGET): TARGET compiled and linked against musl.
function(weekday_link_with_musl target)
  set(musl ${musl_dir})
  target_compile_options(${target} PRIVATE -specs=${musl}/musl-gcc.specs)
  # The start files before the program's objects, the rest after them.
  # libgcc_eh has ARM's unwinding personality routines, which the C++
  # objects' unwind tables name; libgcc calls back into the C library.
  target_link_options(${target} PRIVATE -nostdlib ${musl}/rcrt1.o ${musl}/crti.o ${crtbeginS_o})
  # No RELRO: musl's start-up of a static program leaves the region
  # writable, and marking it would pad the program to the next page, 64 KB
  # on some processors.
  target_link_libraries(
    ${target} PRIVATE -static-pie -Wl,--no-dynamic-linker -Wl,-z,norelro -Wl,--start-group ${musl}/libc.a
                      ${libgcc_a} ${libgcc_eh_a} -Wl,--end-group ${crtendS_o} ${musl}/crtn.o)
endfunction()
