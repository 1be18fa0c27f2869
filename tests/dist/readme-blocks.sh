#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# readme-blocks.sh README BUILD: runs every command block of README, verbatim and in order,
# in one shell, as a reader pasting them one after the other into a terminal would; any
# command that fails fails the run, and names its line in README.
#
# Which blocks run:
#   - every indented code block, and every fenced block marked sh, bash, shell or console
#     or not marked at all, is a block of shell commands, and runs;
#   - fenced blocks in another language (python, text, json, ...) are not commands, and
#     do not run;
#   - a command block right after a line <!-- not run by tests/dist/readme.sh: REASON -->
#     does not run. Use it sparingly: for commands that open a window or run the test
#     suite itself, not to hide a command that fails.
#
# The run happens in a scratch folder standing for the top folder of the source tree,
# where build/ holds links to what BUILD holds (so what the commands write into build/,
# such as a package, stays in the scratch folder); a command that leaves a file beside
# build/ would leave it in the source tree, and fails the run.
# The simulated adapter's state folder is in there too, cmake --install installs below
# it through DESTDIR, and no display is set: a program that would open a window says so
# and fails at once.
set -euo pipefail
readme=$(realpath "$1") build=$(realpath "$2")
skip_mark='<!-- not run by tests/dist/readme.sh:'

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/work/build"
for entry in "$build"/* "$build"/.[!.]*; do
    [ -e "$entry" ] || continue
    case ${entry##*/} in package | _CPack_Packages) continue ;; esac
    ln -s "$entry" "$scratch/work/build/"
done

# The blocks, as one script in which each command sits on the line number it has in the
# README (the other lines left empty), so that a failing command names its README line.
awk -v mark="$skip_mark" '
    function flush() {
        while (n > 0 && body[n] == "") n--
        if (n > 0 && !skip) {
            ran++
            out[start - 1] = "readme_block=" start
            for (i = 1; i <= n; i++) out[start + i - 1] = body[i]
        } else if (n > 0) {
            skipped++
            printf "  not run: the block at README line %d\n", start > "/dev/stderr"
        }
        n = 0
    }
    fence != "" {
        if ($0 ~ "^ ? ? ?" fence "[ \t]*$") { flush(); fence = ""; last = ""; next }
        if (shell) { if (n == 0) start = NR; body[++n] = $0 }
        next
    }
    /^ ? ? ?(```|~~~)/ {
        flush()
        match($0, /(```+|~~~+)/)
        fence = substr($0, RSTART, RLENGTH)
        lang = substr($0, RSTART + RLENGTH)
        gsub(/^[ \t]+|[ \t{].*$/, "", lang)
        shell = (lang == "" || lang ~ /^(sh|bash|shell|console)$/)
        skip = (index(last, mark) == 1)
        n = 0
        next
    }
    /^(    |\t)/ && (n > 0 || blank) && !in_list {
        if (n == 0) { start = NR; skip = (index(last, mark) == 1) }
        line = $0
        sub(/^(    |\t)/, "", line)
        body[++n] = line
        next
    }
    /^[ \t]*$/ { if (n > 0) body[++n] = ""; blank = 1; next }
    {
        flush()
        blank = 0
        in_list = ($0 ~ /^ ? ? ?([-*+]|[0-9]+[.)]) /) || (in_list && $0 ~ /^ /)
        last = $0
    }
    END {
        flush()
        for (i = 1; i <= NR; i++) print out[i]
        printf "%d command blocks to run, %d not run\n", ran, skipped > "/dev/stderr"
    }
' "$readme" >"$scratch/commands.sh"
grep -q '^readme_block=' "$scratch/commands.sh" || { echo "FAIL: no command block in $readme" >&2; exit 1; }

status=0
(
    cd "$scratch/work"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DESTDIR \
        CORVANEX_SIM_STATE_DIR="$scratch/state" DESTDIR="$scratch/root" \
        bash -c 'set -eE -o pipefail
                 trap '\''echo "FAIL: README line $LINENO (in the block from line $readme_block) failed, exit $?: $BASH_COMMAND" >&2'\'' ERR
                 source "$0"' "$scratch/commands.sh" </dev/null
) >"$scratch/out" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    cat "$scratch/out" >&2
    exit 1
fi
# The commands run from the top folder of the source tree; nothing they write may land
# there (the build folder aside, which git ignores).
left=$(cd "$scratch/work" && find . -mindepth 1 -maxdepth 1 ! -name build -printf '%P ')
[ -z "$left" ] || { echo "FAIL: the README's commands leave files in the source tree: $left" >&2; exit 1; }
echo "every command block of the README ran in order ($(grep -c '^readme_block=' "$scratch/commands.sh") blocks)"
