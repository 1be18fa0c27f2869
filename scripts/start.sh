#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Set-up as scripts/setup.sh, then plugs in the simulated adapter and starts a demo:
# the tabbed demo, or the property-sheet demo with "sheet".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
bin="${BUILD_DIR:-build}/bin"
"$bin/corvanex-sim" plug
case "${1:-tabs}" in
    sheet) exec "$bin/Parvex" ;;
    *) exec "$bin/Parvex_Tabs" ;;
esac
