#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the build and the tests need (Debian packages), then configures and
# builds in ./build. Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    zlib1g-dev                  # the state folder's checksums (crc32)
    libcli11-dev nlohmann-json3-dev   # parvex-cli's arguments; --json of parvex-cli and corvanex-sim
    bash-completion             # parvex-cli: its completion test
    fonts-wqy-microhei          # renders the programs' Chinese texts
    xvfb xauth                  # a display for screenshots and desktop runs
    desktop-file-utils          # validates the launchers
    appstream                   # validates the AppStream data
    file dpkg-dev               # cpack's .deb with dpkg-shlibdeps
    clang libclang-rt-14-dev    # libFuzzer and the sanitizer runtimes (scripts/fuzz.sh)
    llvm                        # llvm-symbolizer: sanitizer reports with file and line
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build_dir" --parallel
