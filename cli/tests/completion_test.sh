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

failures=0
# expect "typed line" "words offered, in any order"
expect() {
    local line=$1 want=$2
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _parvex_cli parvex-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got=""
    ((${#COMPREPLY[@]})) && got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    want=$(tr ' ' '\n' <<<"$want" | sed '/^$/d' | sort | tr '\n' ' ')
    if [[ $got != "$want" ]]; then
        echo "FAIL: \"$line\": got [$got], want [$want]"
        failures=$((failures + 1))
    fi
}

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
exit $((failures > 0))
