#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# metadata-texts.sh SOURCE BUILD: the launchers, the AppStream data and the Debian
# description tell what a user sees: they name no hidden tab (EPP, MEM, the LED and
# switch panel) and say that the interface is Chinese.
set -euo pipefail
source=$1 build=$2
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# check NAME TEXT: one description.
check() {
    local name=$1 text=$2
    grep -Eqw 'EPP|MEM|LED|LEDs|switch|switches|parallel|并口|开关' <<<"$text" &&
        fail "$name names a hidden tab: $(grep -Eow 'EPP|MEM|LED|LEDs|switch|switches|parallel|并口|开关' <<<"$text" | head -1)"
    grep -Eq 'Chinese' <<<"$text" || fail "$name does not say the interface is Chinese"
}
for desktop in "$source"/packaging/*.desktop; do
    check "$(basename "$desktop") Comment" "$(sed -n 's/^Comment=//p' "$desktop")"
    grep -q '^Keywords=.*\(EPP\|MEM\|parallel\)' "$desktop" && fail "$(basename "$desktop") Keywords name a hidden tab"
done
metainfo=$source/packaging/example.corvane.Parvex.metainfo.xml
check "AppStream description" "$(sed -n '/<description>/,/<\/description>/p' "$metainfo")"
grep -q '<keyword>\(EPP\|MEM\)</keyword>' "$metainfo" && fail "AppStream keywords name a hidden tab"
check "Debian description" "$(sed -n '/^set(CPACK_PACKAGE_DESCRIPTION /,/")$/p' "$build/CPackConfig.cmake")"
((failures == 0)) || exit 1
echo "the metadata tells what a user sees"
