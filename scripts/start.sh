#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building and running the programs needs, builds only them (in the same
# build folder as scripts/test.sh), plugs in the simulated adapter and starts a demo: the
# tabbed demo, the property-sheet demo with "sheet", or Parvex Programmer with "programmer".
# parvex-cli is built too.
set -euo pipefail
cd "$(dirname "$0")/.."

# Without a display the programs cannot open a window: say so before minutes of set-up.
# A toolkit platform chosen by hand (offscreen, vnc, ...) needs none.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
    [[ -z ${QT_QPA_PLATFORM:-} || ${QT_QPA_PLATFORM} == xcb* || ${QT_QPA_PLATFORM} == wayland* ]]; then
    cat >&2 <<'MESSAGE'
start.sh: no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so the programs cannot open a window.
Log in with "ssh -X" to show them on your own screen, or run them on a virtual display:
    xvfb-run -a scripts/start.sh          (xvfb-run comes with the package xvfb)
MESSAGE
    exit 1
fi

# A display that is set must also answer, or the build would run for minutes before the
# program fails. xdpyinfo (package x11-utils) asks the server itself; without it, the
# server's socket is looked for.
display_answers() {
    if command -v xdpyinfo >/dev/null; then
        xdpyinfo >/dev/null 2>&1
        return
    fi
    local host=${DISPLAY%:*} number=${DISPLAY##*:}
    number=${number%%.*}
    [[ $number =~ ^[0-9]+$ ]] || return 0 # a form not known here: the toolkit will tell
    case $host in
    "" | unix) [ -S "/tmp/.X11-unix/X$number" ] ;;
    */*) return 0 ;;
    *) timeout 5 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null ;;
    esac
}
if [ -n "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
    [[ -z ${QT_QPA_PLATFORM:-} || ${QT_QPA_PLATFORM} == xcb* ]] && ! display_answers; then
    cat >&2 <<MESSAGE
start.sh: the display "$DISPLAY" (DISPLAY) does not answer, so the programs cannot open a window.
Check DISPLAY (over ssh, log in with "ssh -X"), or run them on a virtual display:
    xvfb-run -a scripts/start.sh          (xvfb-run comes with the package xvfb)
MESSAGE
    exit 1
fi

scripts/setup.sh --programs
bin="${BUILD_DIR:-build}/bin"
"$bin/corvanex-sim" plug
case "${1:-tabs}" in
    sheet) exec "$bin/Parvex" ;;
    programmer) exec "$bin/parvex-programmer" ;;
    *) exec "$bin/Parvex_Tabs" ;;
esac
