#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build needs, then configures and builds in ./build.
# Safe to run again: it installs only what is missing.
#   setup.sh [CMAKE ARGUMENTS...]             everything: programs, tests, benchmarks
#   setup.sh --programs [CMAKE ARGUMENTS...]  the programs and the simulated adapter only
#   setup.sh [--programs] --list-packages     prints the packages it would install, one a line
# Ninja compiles on every core; CMAKE_BUILD_PARALLEL_LEVEL=N limits it to N jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

programs_only=false list_only=false
if [ "${1:-}" = --programs ]; then
    programs_only=true
    shift
fi
if [ "${1:-}" = --list-packages ]; then
    list_only=true
    shift
fi

# What building and running the programs needs.
packages=(
    build-essential cmake ninja-build pkg-config
    ccache                      # a compiler cache for the next builds (see below)
    qt6-base-dev libgl-dev
    zlib1g-dev                  # the state folder's checksums (crc32)
    libcli11-dev nlohmann-json3-dev   # parvex-cli's arguments; --json of parvex-cli and corvanex-sim
    libtomlplusplus-dev         # production job files (TOML)
    qt6-translations-l10n       # the toolkit's Chinese standard buttons (确定, 取消)
    fonts-wqy-microhei          # renders the programs' Chinese texts
    pybind11-dev python3-dev    # the Python module parvex, for Debian's python3
    qt6-l10n-tools qt6-tools-dev   # Qt Linguist's lrelease: parvex-programmer's translations
    file dpkg-dev               # the README's cpack -G DEB (CPackDeb and dpkg-shlibdeps)
)
# What the tests, benchmarks and checks need on top.
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth                  # a display for screenshots and desktop runs
    imagemagick x11-utils       # take the screenshots and check they are current
    desktop-file-utils          # validates the launchers
    appstream                   # validates the AppStream data
    bash-completion             # runs the completions of parvex-cli and corvanex-sim in tests
    lintian                     # checks the .deb
    clang                       # libFuzzer and the sanitizer runtimes (scripts/fuzz.sh)
    llvm                        # llvm-symbolizer: sanitizer reports with file and line
    lld                         # links the test programs in less than half the time
    python3-pytest              # the Python module's tests
    fonts-noto-cjk fonts-wqy-zenhei   # the other CJK fonts the package accepts (tests/fonts)
)
$programs_only || packages+=("${test_packages[@]}")
if $list_only; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=false
install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    echo "Installing: ${missing[*]}"
    $updated || $sudo apt-get update -qq
    updated=true
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
install_missing "${packages[@]}"
# The fuzzing runtime of whichever clang the distribution has.
if ! $programs_only; then
    clang_major=$(clang -dumpversion | cut -d. -f1)
    install_missing "libclang-rt-$clang_major-dev"
fi

build_dir="${BUILD_DIR:-build}"
# Through the compiler cache: a rebuild after a change compiles only what changed, and
# build folders side by side below the top folder (build/ and the quick start's own,
# tests/dist/quick-start-install.sh) share what one of them compiled. Paths below the
# top folder are hashed relative to the build folder; depend mode spares a second
# preprocessor run on a miss.
if command -v ccache >/dev/null; then
    set -- -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}" \
        CCACHE_DEPEND="${CCACHE_DEPEND:-1}"
fi
if $programs_only; then
    # A first configuration leaves the tests and benchmarks out, so that it needs none of
    # their packages; a folder already set up by test.sh keeps them.
    options=()
    [ -f "$build_dir/CMakeCache.txt" ] || options=(-DBUILD_TESTING=OFF -DPARVEX_BENCHMARKS=OFF)
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
        "${options[@]}" "$@"
    # All that the install rules need (packaging/): the programs, the library, the
    # Python module, the manual pages..., so that the README's Installing commands work
    # after this build too.
    cmake --build "$build_dir" --target parvex_installable
else
    cmake --preset default -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@"
    cmake --build "$build_dir"
fi
