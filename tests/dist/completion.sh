#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# completion.sh COMPLETION_FILE: corvanex-sim's bash completion, run as bash runs it on
# Tab, against a table of command lines and the words it must offer.
set -uo pipefail
file=$1
framework=/usr/share/bash-completion/bash_completion
if [ ! -f "$framework" ]; then
    echo "bash-completion is not installed: nothing to run the completion with"
    exit 0
fi
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$file"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/state" "$tmp/images"
touch "$tmp/images/chip.bin"

# shellcheck source-path=SCRIPTDIR source=complete-line.bash
source "$(dirname "$0")/complete-line.bash"
expect() { expect_completion _corvanex_sim corvanex-sim "$@"; }

expect "corvanex-sim pl" "plug"
expect "corvanex-sim fail-" "fail-open fail-transfers"
expect "corvanex-sim --" "--device --help --state-dir --version"
expect "corvanex-sim --device " ""
expect "corvanex-sim -d 1 un" "unplug"
expect "corvanex-sim --state-dir $tmp/state --device 1 chip 24C1" "24C1024 24C128 24C16"
expect "corvanex-sim de" "devices"
expect "corvanex-sim --state-dir $tmp/sta" "$tmp/state"
expect "corvanex-sim --state-dir $tmp/state un" "unplug"
expect "corvanex-sim chip 24C0" "24C01 24C02 24C04 24C08"
expect "corvanex-sim timing " "100k 1M 400k off"
expect "corvanex-sim trace " "off on show vcd"
expect "corvanex-sim trace vcd $tmp/images/c" "$tmp/images/chip.bin"
expect "corvanex-sim trace show " ""
expect "corvanex-sim status --" "--json"
expect "corvanex-sim wp o" "off on"
expect "corvanex-sim n" "nak nak-byte"
expect "corvanex-sim load $tmp/images/c" "$tmp/images/chip.bin"
expect "corvanex-sim chip 24C02 " ""
expect "corvanex-sim status " "--json"
expect "corvanex-sim reset " ""
((completion_failures == 0)) || exit 1
echo "the completion offers what each command line needs"
