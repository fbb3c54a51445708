# Fails unless the PE header of EXE shows what a Windows user relies on:
# imports of KERNEL32.dll and msvcrt.dll alone, which every Windows machine
# has (no DLL of the compiler's own runtime); the hardening flags; and the
# resources that hold the version information and the manifest, which has
# Windows run it as the user who starts it (no UAC prompt at every start).
#
# usage: cmake -D OBJDUMP=... -D EXE=... -P pe-header.cmake
execute_process(
  COMMAND ${OBJDUMP} -p ${EXE}
  OUTPUT_VARIABLE dump
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} could not read ${EXE}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
list(TRANSFORM imports REPLACE "DLL Name: " "")
list(SORT imports)
message(STATUS "imports: ${imports}")
if(NOT imports STREQUAL "KERNEL32.dll;msvcrt.dll")
  message(FATAL_ERROR "${EXE} imports ${imports}; expected only KERNEL32.dll and msvcrt.dll")
endif()

# objdump's names for DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT and
# TERMINAL_SERVER_AWARE.
foreach(flag DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT TERMINAL_SERVICE_AWARE)
  if(NOT dump MATCHES "DllCharacteristics[^\n]*\n([\t ]+[A-Z_]+\n)*[\t ]+${flag}\n")
    message(FATAL_ERROR "${EXE} is not marked ${flag}")
  endif()
endforeach()

if(NOT dump MATCHES "Entry 2 0*[1-9a-f][0-9a-f]* [0-9a-f]+ Resource Directory")
  message(FATAL_ERROR "${EXE} has no resources: no version information, no manifest")
endif()

file(STRINGS ${EXE} levels REGEX "requestedExecutionLevel")
if(NOT levels MATCHES "level=\"asInvoker\"")
  message(FATAL_ERROR "${EXE}'s manifest does not ask to run as invoker: ${levels}")
endif()
