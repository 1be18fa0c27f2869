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

scripts/setup.sh --programs
bin="${BUILD_DIR:-build}/bin"
"$bin/corvanex-sim" plug
case "${1:-tabs}" in
    sheet) exec "$bin/Parvex" ;;
    programmer) exec "$bin/parvex-programmer" ;;
    *) exec "$bin/Parvex_Tabs" ;;
esac
