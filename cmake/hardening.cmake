# The hardening that Debian and Fedora build their own packages with, given to
# every build of the program rather than to releases alone. Each flag is used
# only where the compiler and linker take it.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

option(WEEKDAY_HARDENING "Build with stack protection, fortified calls, PIE and full RELRO" ON)

# Compiles the target with the flag, where the compiler takes it.
function(weekday_compile_with target flag)
  string(MAKE_C_IDENTIFIER "compiler_takes${flag}" takes)
  check_cxx_compiler_flag(${flag} ${takes})
  if(${takes})
    target_compile_options(${target} PRIVATE ${flag})
  endif()
endfunction()

# Control-flow protection: branch targets and return addresses checked in
# hardware where the processor can (CET on x86, BTI and PAC on 64-bit ARM).
function(weekday_protect_control_flow target)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    weekday_compile_with(${target} -mbranch-protection=standard)
  else()
    weekday_compile_with(${target} -fcf-protection)
  endif()
endfunction()

function(weekday_harden target)
  if(NOT WEEKDAY_HARDENING)
    return()
  endif()

  if(MINGW)
    # Address space randomisation with 64-bit entropy, no execution from data
    # pages, and none of the compatibility shims that Windows applies to
    # programs not marked as aware of terminal servers.
    target_link_options(${target} PRIVATE LINKER:--dynamicbase LINKER:--high-entropy-va
                        LINKER:--nxcompat LINKER:--tsaware)
    return()
  endif()
  if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()

  check_pie_supported(LANGUAGES CXX)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)

  weekday_compile_with(${target} -fstack-protector-strong)
  weekday_compile_with(${target} -fstack-clash-protection)
  weekday_protect_control_flow(${target})

  # Fortified calls need the optimiser. The level replaces any that the
  # compiler or the flags set before, which would otherwise be a redefinition.
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  target_compile_options(${target} PRIVATE "$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")

  check_linker_flag(CXX "LINKER:-z,relro,-z,now" linker_takes_relro_now)
  if(linker_takes_relro_now)
    target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
  endif()
endfunction()
