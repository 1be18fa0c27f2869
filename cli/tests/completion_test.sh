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
expect "parvex-cli b" "blank buses"
expect "parvex-cli p" "produce"
expect "parvex-cli produce --" "--log --stations --help"
expect "parvex-cli d" "detect"
expect "parvex-cli --device 1 d" "detect"
expect "parvex-cli --bus 1 d" "detect"
expect "parvex-cli --b" "--bus"
expect "parvex-cli set --f" "--force"
expect "parvex-cli transfer --f" "--force"
expect "parvex-cli read --chip=24C0" "24C01 24C02 24C04 24C08"
expect "parvex-cli write --chip=24c1" "24C128 24C1024 24C16"
expect "parvex-cli read -c a" "auto"
expect "parvex-cli detect --" "--probe-write --help"
expect "parvex-cli get 50 1 -a " "1 2"
expect "parvex-cli write --ch" "--chip --changed-only"
expect "parvex-cli verify --a" "--all"
expect "parvex-cli --json e" "epp erase"
expect "parvex-cli read -c 24c02" "24C02"
expect "parvex-cli read -c 24C1" "24C128 24C1024 24C16"
expect "parvex-cli read -f " "bin ihex srec dump"
expect "parvex-cli write -f " "bin ihex srec"
expect "parvex-cli erase --" "--chip --fill --no-verify --force --help"
expect "parvex-cli mem " "read write"
expect "parvex-cli epp read " "data addr"
expect "parvex-cli mem write " "0 1"
expect "parvex-cli leds -a " "0 1"
expect "parvex-cli get 0x50 " ""
exit $((completion_failures > 0))
