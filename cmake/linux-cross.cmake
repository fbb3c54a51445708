# Cross build for Linux on another processor with Debian's cross compiler for
# it, linked against its copy of the GNU C library (and, for the tarball's
# program, against its musl-dev). WEEKDAY_ARCH names the processor as
# Debian does, a row of architectures.txt:
#
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake -DWEEKDAY_ARCH=armhf
#
# The result runs here under user-mode emulation: qemu-arm -L /usr/arm-linux-gnueabihf.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WEEKDAY_ARCH)
include(${CMAKE_CURRENT_LIST_DIR}/architectures.cmake)
weekday_architecture(debian "${WEEKDAY_ARCH}")
if(NOT arch_debian)
  weekday_architectures(known)
  list(JOIN known ", " known)
  message(FATAL_ERROR "WEEKDAY_ARCH is '${WEEKDAY_ARCH}'; it should be one of: ${known}")
endif()

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${arch_triplet})
set(CMAKE_CXX_COMPILER ${arch_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${arch_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${arch_qemu} -L /usr/${arch_triplet})
