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

failures=0
# expect "LINE" "WORDS...": the completion of LINE (completed at its end) is WORDS.
expect() {
    local line=$1 want=$2
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _corvanex_sim corvanex-sim "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
    if [ "$got" != "$want" ]; then
        echo "FAIL: '$line' offers '$got', not '$want'" >&2
        failures=$((failures + 1))
    fi
}

expect "corvanex-sim pl" "plug"
expect "corvanex-sim fail-" "fail-open fail-transfers"
expect "corvanex-sim --" "--help --state-dir --version"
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
((failures == 0)) || exit 1
echo "the completion offers what each command line needs"
