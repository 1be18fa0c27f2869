#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# command-docs.sh SOURCE CORVANEX_SIM: the commands corvanex-sim lists in its --help are
# exactly those its manual page describes and its bash completion offers.
set -euo pipefail
source=$1 sim=$2

# "  name ..." lines between "Commands:" and the next heading.
from_help=$("$sim" --help | sed -n '/^Commands:/,/^[A-Z]/s/^  \([a-z][a-z-]*\)\( .*\)\{0,1\}$/\1/p' | sort -u)
# The page's entries: ".TP" followed by ".B name", ".BI name ..." or ".BR name ...".
# shellcheck disable=SC2034 # read through ${!var} below
from_man=$(sed -n '/^\.SH COMMANDS/,/^\.SH /{/^\.TP/{n;s/^\.B[IR]\{0,1\} \([a-z\\-]*\).*/\1/p}}' \
    "$source/packaging/man/corvanex-sim.1" | sed 's/\\-/-/g; /^$/d' | sort -u)
# shellcheck disable=SC2034 # read through ${!var} below
from_completion=$(sed -n 's/^ *local commands="\(.*\)"$/\1/p' "$source/packaging/completion/corvanex-sim" |
    tr ' ' '\n' | sort -u)

[ -n "$from_help" ] || { echo "FAIL: no commands in corvanex-sim --help" >&2; exit 1; }
failures=0
for doc in man completion; do
    var=from_$doc
    if [ "${!var}" != "$from_help" ]; then
        echo "FAIL: the $doc's commands differ from corvanex-sim --help ('<' help only, '>' $doc only):" >&2
        diff <(echo "$from_help") <(echo "${!var}") | grep '^[<>]' >&2 || true
        failures=$((failures + 1))
    fi
done
((failures == 0)) || exit 1
echo "manual page and completion list the $(wc -l <<<"$from_help") commands of corvanex-sim --help"
