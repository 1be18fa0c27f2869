#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# start-without-display.sh SOURCE: scripts/start.sh with neither DISPLAY nor
# WAYLAND_DISPLAY set, or with a DISPLAY where no X server answers, stops at once, with a
# message naming what is wrong and the ways out, before it installs or builds anything.
set -euo pipefail
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Stand-ins for everything that installs or builds: each one leaves a mark.
mkdir "$tmp/bin"
for tool in apt-get sudo cmake ninja dpkg-query; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/ran"\nexit 1\n' "$tool" "$tmp" >"$tmp/bin/$tool"
    chmod +x "$tmp/bin/$tool"
done

# A display number no X server on this machine has taken (below xvfb-run -a's 99 on).
free_display=
for n in $(seq 77 98); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        free_display=:$n
        break
    fi
done
[ -n "$free_display" ] || { echo "FAIL: no free display number from :77 to :98" >&2; exit 1; }

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# case NAME DISPLAY WORDS...: start.sh with that DISPLAY (empty: unset) must stop at once
# with a short message holding each of the words.
case_() {
    local name=$1 display=$2
    shift 2
    rm -rf "$tmp/ran" "$tmp/build" "$tmp/out"
    local rc=0 set_display=(-u DISPLAY)
    [ -z "$display" ] || set_display=(DISPLAY="$display")
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${set_display[@]}" PATH="$tmp/bin:$PATH" \
        BUILD_DIR="$tmp/build" "$source/scripts/start.sh" >"$tmp/out" 2>&1 || rc=$?
    local before=$failures
    [ "$rc" -ne 0 ] || fail "$name: start.sh went on"
    [ ! -e "$tmp/ran" ] || fail "$name: start.sh ran before checking the display: $(cat "$tmp/ran")"
    [ ! -e "$tmp/build" ] || fail "$name: start.sh made a build folder"
    for word in "$@"; do
        grep -qF -- "$word" "$tmp/out" || fail "$name: the message does not name '$word'"
    done
    [ "$(wc -l <"$tmp/out")" -le 4 ] || fail "$name: a message of more than four lines"
    if ((failures > before)); then
        echo "--- start.sh said:" >&2
        cat "$tmp/out" >&2
    else
        echo "$name: stopped at once with: $(head -1 "$tmp/out")"
    fi
}
case_ "no display set" "" DISPLAY WAYLAND_DISPLAY "ssh -X" "xvfb-run -a scripts/start.sh"
case_ "a display that does not answer" "$free_display" "\"$free_display\"" "does not answer" \
    "xvfb-run -a scripts/start.sh"
((failures == 0)) || exit 1
