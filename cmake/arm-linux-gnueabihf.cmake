# SPDX-License-Identifier: MIT
# Cross-building for 32-bit ARM Linux (armhf) with Debian's g++-arm-linux-gnueabihf.
# Header-only packages (CLI11, nlohmann-json) are architecture-independent: their CMake
# files are found in the host's /usr/share/cmake, and /usr/include is on this compiler's
# search path, so nothing else needs a sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# GCC's notes that the argument passing of some types changed in GCC 7.1 concern mixing
# objects built by older compilers, which this build never does.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
