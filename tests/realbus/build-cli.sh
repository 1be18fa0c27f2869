#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds parvex-cli alone, statically linked, for 32-bit ARM Linux (armhf), into
# BUILD/bin/parvex-cli: a guest with no root file system runs it as it is. Its loading of
# the adapter's library by name fails there, cleanly, as on any machine without it.
#   build-cli.sh BUILD
set -euo pipefail
build=$(realpath -m "$1")
cd "$(dirname "$0")/../.."
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake \
    -DCMAKE_BUILD_TYPE=Release -DPARVEX_CLI_ONLY=ON -DCMAKE_EXE_LINKER_FLAGS="-static -s" \
    "${launcher[@]}"
cmake --build "$build" --parallel 3 --target parvex-cli
