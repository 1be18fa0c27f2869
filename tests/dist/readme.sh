#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# readme.sh SOURCE BUILD: the README's Layout table is one table naming every top-level
# folder; its packaging commands keep the source tree clean (cpack with an output folder,
# the leftovers ignored by git) and install stripped programs; it says where the state
# folder goes without XDG_RUNTIME_DIR. Then every command block of the README runs,
# verbatim and in order, as if pasted into one terminal (see readme-blocks.sh).
set -euo pipefail
source=$1 build=$2
readme=$source/README.md
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The table: the lines from its header row to the first line that is not a row.
table=$(sed -n '/^## Layout/,/^## /p' "$readme" | awk '/^\| Folder/ { on = 1 } on && !/^\|/ { exit } on')
[ -n "$table" ] || fail "no Layout table"
for folder in $(git -C "$source" ls-files | grep / | cut -d/ -f1 | sort -u | grep -v '^\.'); do
    case $folder in
    tests) for sub in $(git -C "$source" ls-files tests | cut -d/ -f2 | sort -u); do
        grep -qF "| \`tests/$sub/\`" <<<"$table" || fail "the Layout table lacks tests/$sub/"
    done ;;
    *) grep -qF "| \`$folder/\`" <<<"$table" || fail "the Layout table lacks $folder/" ;;
    esac
done

grep -E '^ +cpack ' "$readme" | grep -qv -- ' -B ' && fail "a cpack command without an output folder (-B)"
grep -E '^ +cpack ' "$readme" | grep -q . || fail "no cpack command"
for ignored in '/_CPack_Packages/' '*.deb'; do
    grep -qxF "$ignored" "$source/.gitignore" || fail ".gitignore lacks $ignored"
done
grep -E '^ +cmake --install ' "$readme" | grep -qv -- '--strip' && fail "cmake --install without --strip"
grep -q 'XDG_RUNTIME_DIR` is unset' "$readme" || fail "nothing on the state folder without XDG_RUNTIME_DIR"
((failures == 0)) || exit 1
echo "the README's layout and commands hold"
"$(dirname "$0")/readme-blocks.sh" "$readme" "$build"
