#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the graphical programs say before they open a window, as a user at a terminal
# meets it:
#   gui-programs.sh options SOURCE BINDIR: --help and --version print and exit 0 without
#     a display (1, with a message, when stdout cannot take it); any other argument is
#     still ignored; the manual pages name the toolkit's options and parvex-cli(1);
#   gui-programs.sh display SOURCE BINDIR: without a display, or with one that does not
#     answer, each program (parvex-programmer too) prints one line saying so and how to use xvfb-run, and exits 1.
set -euo pipefail
mode=$1 source=$2 bin=$3
programs=(Parvex_Tabs Parvex)
# parvex-programmer takes arguments of its own (its --help and --version, which need no
# display either, are tested with it), but without a display it says so as the demos do.
display_programs=("${programs[@]}" parvex-programmer)
tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# run NAME PROGRAM ARGS...: runs it without a display; sets rc, and out and err files.
run() {
    local name=$1
    shift
    rc=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM CORVANEX_SIM_STATE_DIR="$tmp/state" \
        "$@" >"$tmp/$name.out" 2>"$tmp/$name.err" </dev/null || rc=$?
}

case $mode in
options)
    for program in "${programs[@]}"; do
        run help "$bin/$program" --help
        [ "$rc" -eq 0 ] || fail "$program --help: exit $rc: $(cat "$tmp/help.err")"
        [ ! -s "$tmp/help.err" ] || fail "$program --help wrote on stderr: $(cat "$tmp/help.err")"
        grep -q "^Usage: $program " "$tmp/help.out" || fail "$program --help: no usage line"
        for word in --version -platform -display -style -reverse -geometry xvfb-run "man $program"; do
            grep -qF -- "$word" "$tmp/help.out" || fail "$program --help does not name $word"
        done
        # Anywhere among the arguments, as the toolkit's options may come first.
        run version "$bin/$program" -style Fusion --version
        [ "$rc" -eq 0 ] || fail "$program --version: exit $rc: $(cat "$tmp/version.err")"
        [ "$(cat "$tmp/version.out")" = "$program (Parvex) $(sed -n 's/^project(Parvex VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")" ] ||
            fail "$program --version said: $(cat "$tmp/version.out")"
        for option in --help --version; do
            rc=0
            env -u DISPLAY "$bin/$program" "$option" >/dev/full 2>"$tmp/full.err" || rc=$?
            [ "$rc" -eq 1 ] || fail "$program $option >/dev/full: exit $rc"
            grep -q "^$program: cannot write to standard output" "$tmp/full.err" ||
                fail "$program $option >/dev/full said: $(cat "$tmp/full.err")"
        done
        # Any other argument is ignored: the program runs as without it, until stopped.
        env QT_QPA_PLATFORM=offscreen CORVANEX_SIM_STATE_DIR="$tmp/state-$program" \
            "$bin/$program" --no-such-option -h extra >"$tmp/other-$program" 2>&1 &
        pids+=($!)
        # The manual page.
        page=$source/packaging/man/$program.1
        for option in platform display style reverse geometry; do
            grep -q "^\.BR\{0,1\}I\{0,1\} \\\\-$option\b" "$page" ||
                fail "$(basename "$page") does not describe -$option"
        done
        for option in help version; do
            grep -q "^\.B \\\\-\\\\-$option\$" "$page" || fail "$(basename "$page") does not describe --$option"
        done
        sed -n '/^\.SH SEE ALSO/,/^\.SH/p' "$page" | grep -q '^\.BR parvex\\-cli (1)' ||
            fail "$(basename "$page"): parvex-cli(1) not under SEE ALSO"
    done
    # Both still up after a while (the wait is not measured: a program that took an
    # argument for its own would have stopped with a message at once).
    sleep 2
    for i in "${!programs[@]}"; do
        kill -0 "${pids[$i]}" 2>/dev/null ||
            fail "${programs[$i]} stopped on unknown arguments: $(head -c 500 "$tmp/other-${programs[$i]}")"
    done
    ;;
display)
    free_display=
    for n in $(seq 77 98); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            free_display=:$n
            break
        fi
    done
    [ -n "$free_display" ] || { echo "FAIL: no free display number from :77 to :98" >&2; exit 1; }
    for program in "${display_programs[@]}"; do
        for how in unset "$free_display" "-display $free_display"; do
            case $how in
            unset) run nodisplay "$bin/$program" ;;
            -display*) run nodisplay env DISPLAY=:0 "$bin/$program" $how ;;
            *) run nodisplay env DISPLAY="$how" "$bin/$program" ;;
            esac
            what="$program with DISPLAY $how"
            [ "$rc" -eq 1 ] || fail "$what: exit $rc, not 1"
            [ "$(wc -l <"$tmp/nodisplay.err")" -eq 1 ] ||
                fail "$what: not one line on stderr: $(cat "$tmp/nodisplay.err")"
            grep -q "^$program: .*xvfb-run -a $program\$" "$tmp/nodisplay.err" ||
                fail "$what said: $(cat "$tmp/nodisplay.err")"
            [ "$how" = unset ] || grep -qF "display $free_display " "$tmp/nodisplay.err" ||
                fail "$what does not name the display: $(cat "$tmp/nodisplay.err")"
        done
        cat "$tmp/nodisplay.err"
    done
    ;;
*)
    echo "usage: $0 options|display SOURCE BINDIR" >&2
    exit 2
    ;;
esac
((failures == 0)) || exit 1
echo "all checks passed ($mode)"
