# SPDX-License-Identifier: MIT
# Sourced by the completion tests, after bash-completion and the completion under test:
# runs a completion function on a typed line as bash does on Tab, and compares the
# words it offers.
#   expect_completion FUNCTION PROGRAM "typed line" "words offered, in any order"
# prints a mismatch and counts it in completion_failures.
completion_failures=0
expect_completion() {
    local function=$1 program=$2 line=$3 want=$4 got
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$function" "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ')
    want=$(tr ' ' '\n' <<<"$want" | sed '/^$/d' | sort | tr '\n' ' ')
    if [[ $got != "$want" ]]; then
        echo "FAIL: \"$line\": got [$got], want [$want]" >&2
        completion_failures=$((completion_failures + 1))
    fi
}
