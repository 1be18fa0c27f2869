#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the screenshots in docs/screenshots/: builds the programs if needed, starts each
# one on a private Xvfb display with the simulated adapter plugged in (a temporary state
# folder), waits for its window and saves that window as a PNG.
#   screenshots.sh           takes them anew
#   screenshots.sh --check   takes them into a temporary folder and fails when they differ
#                            from those in docs/screenshots/ (run by CTest); it installs
#                            and builds nothing
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
out=docs/screenshots
check=false
[ "${1:-}" = --check ] && check=true

# Xvfb, ImageMagick's import and xwininfo; the CJK font for the Chinese texts.
needed=(xvfb imagemagick x11-utils fonts-wqy-microhei)
$check && needed=()
missing=()
for p in "${needed[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! $check; then
    [ -f "$build/CMakeCache.txt" ] ||
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
    cmake --build "$build" --target CorvaneX corvanex-sim Parvex_Tabs Parvex
fi
bin="$build/bin"

tmp=$(mktemp -d)
$check && out=$tmp/shots
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.1
done
[ -s "$tmp/display" ] || { cat "$tmp/xvfb.log" >&2; exit 1; }
DISPLAY=":$(cat "$tmp/display")"
export DISPLAY

# The fonts the package installs first (packaging's Depends): fontconfig sees the Latin
# font and that CJK font alone, so that other CJK fonts installed here change nothing.
mkdir -p "$tmp/fonts"
ln -s /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$tmp/fonts/"
cat >"$tmp/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>$tmp/fonts</dir>
  <cachedir>$tmp/fontcache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
EOF
export FONTCONFIG_FILE="$tmp/fonts.conf"

export CORVANEX_SIM_STATE_DIR="$tmp/state"
"$bin/corvanex-sim" reset
"$bin/corvanex-sim" plug

# The largest mapped top-level window whose class is the program's name.
program_window() {
    xwininfo -root -children 2>/dev/null |
        awk -v cls="\"$1\")" 'index($0, cls) {
            split($(NF - 1), g, /[x+]/)
            if (g[1] * g[2] > best) { best = g[1] * g[2]; id = $1 }
        } END { if (best > 10000) print id }'
}

# shoot PROGRAM FILE: starts the program, saves its window, stops it.
shoot() {
    local program=$1 file=$2 window=""
    QT_QPA_PLATFORM=xcb "$bin/$program" >"$tmp/$program.log" 2>&1 &
    local pid=$!
    pids+=("$pid")
    for _ in $(seq 150); do
        window=$(program_window "$program")
        [ -n "$window" ] && xwininfo -id "$window" | grep -q "IsViewable" && break
        kill -0 "$pid" 2>/dev/null || break
        window=""
        sleep 0.2
    done
    if [ -z "$window" ]; then
        echo "$program showed no window:" >&2
        cat "$tmp/$program.log" >&2
        return 1
    fi
    sleep 1 # let it paint
    mkdir -p "$out"
    import -window "$window" "$file"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "wrote $file"
}

shoot Parvex_Tabs "$out/parvex-tabs.png"
shoot Parvex "$out/parvex-sheet.png"

# The check: same size, and no more pixels apart than a blinking text cursor makes.
if $check; then
    stale=0
    for shot in "$out"/*.png; do
        kept=docs/screenshots/$(basename "$shot")
        differ=$(compare -metric AE -fuzz 8% "$shot" "$kept" null: 2>&1) || true
        if [ "$(identify -format %wx%h "$shot")" != "$(identify -format %wx%h "$kept" 2>/dev/null)" ] ||
            ! [[ $differ =~ ^[0-9]+$ ]] || ((differ > 60)); then
            echo "FAIL: $kept is not the window as it is now ($differ pixels differ)" >&2
            stale=1
        fi
    done
    if ((stale)); then
        echo "Run scripts/screenshots.sh and commit docs/screenshots/." >&2
        exit 1
    fi
    echo "the screenshots in docs/screenshots/ show the windows as they are"
fi
