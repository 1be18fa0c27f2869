#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion of parvex-cli: what a Tab offers after a few typed lines.
#   completion_test.sh COMPLETION_FILE
set -uo pipefail
framework=/usr/share/bash-completion/bash_completion
[ -r "$framework" ] || { echo "bash-completion is not installed"; exit 77; }
# shellcheck disable=SC1090
source "$framework"
source "$1"

# shellcheck source-path=SCRIPTDIR source=../../tests/dist/complete-line.bash
source "$(dirname "$0")/../../tests/dist/complete-line.bash"
# expect "typed line" "words offered, in any order"
expect() { expect_completion _parvex_cli parvex-cli "$@"; }

expect "parvex-cli s" "scan set switches"
expect "parvex-cli --json e" "epp erase"
expect "parvex-cli read -c 24c02" "24C02"
expect "parvex-cli read -c 24C1" "24C128 24C1024 24C16"
expect "parvex-cli read -f " "bin ihex dump"
expect "parvex-cli write -f " "bin ihex"
expect "parvex-cli erase --" "--chip --fill --no-verify --help"
expect "parvex-cli mem " "read write"
expect "parvex-cli epp read " "data addr"
expect "parvex-cli mem write " "0 1"
expect "parvex-cli leds -a " "0 1"
expect "parvex-cli get 0x50 " ""
exit $((completion_failures > 0))
