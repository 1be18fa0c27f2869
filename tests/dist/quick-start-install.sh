#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# quick-start-install.sh SOURCE WORK BUILD TYPE: the README's quick start, then its
# Installing commands, as a newcomer runs them, on a fresh build folder BUILD (emptied
# first, removed at the end):
#   1. the quick start's command, verbatim, from the top folder, with the build folder
#      set to BUILD, the build type to TYPE and no display: it builds the programs only,
#      plugs in the simulated adapter and starts the tabbed demo, which says it has no
#      display and exits 1 (so the run ends there);
#   2. the Installing section's commands, verbatim, from WORK, whose build/ leads to
#      BUILD, installing below WORK/root (DESTDIR);
# then every file the installation names exists, and the package holds the programs.
# CTest passes a BUILD beside the suite's own build folder and that folder's TYPE: the
# set-up compiles through ccache with paths relative to the build folder, so this build
# takes what the suite's build compiled instead of compiling it again.
set -euo pipefail
source=$(realpath "$1") work=$2 build=$3 type=${4:-None}
rm -rf "$work" "$build"
mkdir -p "$work" "$build"
work=$(realpath "$work") build=$(realpath "$build")
trap 'rm -rf "$work" "$build"' EXIT
ln -s "$build" "$work/build"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The first indented command block of a section of the README.
block() {
    awk -v section="$1" '
        /^## / { on = ($0 ~ "^## " section) ; next }
        on && /^    / { sub(/^    /, ""); print; found = 1; next }
        found && !/^[ \t]*$/ { exit }
        found && /^[ \t]*$/ { exit }
    ' "$source/README.md"
}
quick_start=$(block "Quick start")
installing=$(block "Installing")
[ -n "$quick_start" ] || { echo "FAIL: no command in the README's Quick start" >&2; exit 1; }
[ -n "$installing" ] || { echo "FAIL: no command in the README's Installing" >&2; exit 1; }

rc=0
(
    cd "$source"
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=none-here BUILD_DIR="$build" \
        BUILD_TYPE="$type" CORVANEX_SIM_STATE_DIR="$work/state" \
        bash -e -c "$quick_start"
) >"$work/quick-start.log" 2>&1 || rc=$?
# The program ran: the build is complete. Its one line is the last the run printed.
if [ "$rc" -ne 1 ] || ! tail -1 "$work/quick-start.log" | grep -q '^Parvex_Tabs: .*xvfb-run'; then
    tail -30 "$work/quick-start.log" >&2
    echo "FAIL: the quick start ($quick_start) did not end in the tabbed demo (exit $rc)" >&2
    exit 1
fi
echo "quick start: built in $build and started: $(tail -1 "$work/quick-start.log")"

rc=0
(
    cd "$work"
    DESTDIR="$work/root" bash -e -c "$installing"
) >"$work/installing.log" 2>&1 || rc=$?
if [ "$rc" -ne 0 ]; then
    cat "$work/installing.log" >&2
    echo "FAIL: the Installing commands failed after the quick start (exit $rc)" >&2
    exit 1
fi

# The tools that the Installing commands run come with the quick start's packages: one
# that only the test set-up installs would be missing on a newcomer's machine (CPack's
# .deb needs file and dpkg-shlibdeps).
programs_packages=$("$source/scripts/setup.sh" --programs --list-packages)
for tool in cmake cpack file dpkg-shlibdeps; do
    path=$(command -v "$tool") || { fail "$tool is not installed"; continue; }
    package=$(dpkg -S "$(realpath "$path")" 2>/dev/null | sed -n 's/^\([^:]*\)\(:[^:]*\)\?: .*/\1/p' | head -1)
    grep -qx "${package:-?}" <<<"$programs_packages" ||
        fail "$tool comes with the package ${package:-?}, which scripts/setup.sh --programs does not install"
done

# The programs, the library and the manual pages are installed below the prefix.
root=$work/root/usr/local
for program in Parvex_Tabs Parvex parvex-cli corvanex-sim; do
    [ -x "$root/bin/$program" ] || fail "$program not installed"
    [ -f "$root/share/man/man1/$program.1.gz" ] || fail "no compressed manual page of $program installed"
done
uncompressed=$(find "$root/share/man" -type f ! -name '*.gz')
[ -z "$uncompressed" ] || fail "manual pages installed uncompressed: $uncompressed"
compgen -G "$root/lib/*/parvex/libCorvaneX.so" >/dev/null || fail "libCorvaneX.so not installed"
debs=("$work"/build/package/*.deb)
if [ -f "${debs[0]}" ]; then
    contents=$(dpkg-deb -c "${debs[0]}")
    for program in Parvex_Tabs Parvex parvex-cli corvanex-sim; do
        grep -q "/usr/bin/$program\$" <<<"$contents" || fail "the package lacks $program"
    done
else
    fail "no .deb in build/package"
fi
((failures == 0)) || exit 1
echo "installed ($(find "$root" -type f | wc -l) files) and packaged ($(basename "${debs[0]}")) after the quick start"
