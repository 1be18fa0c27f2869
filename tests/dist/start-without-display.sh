#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# start-without-display.sh SOURCE: scripts/start.sh with neither DISPLAY nor
# WAYLAND_DISPLAY set stops at once, with a message naming the variables and the ways
# out, before it installs or builds anything.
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

rc=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$tmp/bin:$PATH" \
    BUILD_DIR="$tmp/build" "$source/scripts/start.sh" >"$tmp/out" 2>&1 || rc=$?
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
[ "$rc" -ne 0 ] || fail "start.sh went on without a display"
[ ! -e "$tmp/ran" ] || fail "start.sh ran before checking the display: $(cat "$tmp/ran")"
[ ! -e "$tmp/build" ] || fail "start.sh made a build folder"
for word in DISPLAY WAYLAND_DISPLAY "ssh -X" "xvfb-run -a scripts/start.sh"; do
    grep -qF -- "$word" "$tmp/out" || fail "the message does not name '$word'"
done
[ "$(wc -l <"$tmp/out")" -le 4 ] || fail "a message of more than four lines"
if ((failures)); then
    echo "--- start.sh said:" >&2
    cat "$tmp/out" >&2
    exit 1
fi
echo "start.sh without a display: stopped at once with: $(head -1 "$tmp/out")"
