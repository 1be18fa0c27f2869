#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks what the build installs and packages (run by CTest from packaging/):
#   check-package.sh install BUILD PREFIX BINDIR PKGLIBDIR DATADIR PROGRAM...
#     installs into a temporary DESTDIR, checks the tree and starts each program there;
#   check-package.sh deb BUILD PREFIX BINDIR PKGLIBDIR DATADIR PROGRAM...
#     builds the .deb with cpack, checks its control fields and the tree it unpacks to;
#   check-package.sh lintian BUILD ...
#     builds the .deb and runs lintian on it: any error, a warning without a written
#     reason in the overrides, or an override that no longer silences anything, fails.
set -euo pipefail

mode=$1 build=$2 prefix=$3 bindir=$4 pkglibdir=$5 datadir=$6
shift 6
programs=("$@")
library=libCorvaneX.so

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

# The files of the tree below root (the install prefix), the programs' RUNPATH, and the
# library as the dynamic linker finds it for the programs linked against it.
check_tree() {
    local root=$1
    local bin=$root/$bindir lib=$root/$pkglibdir/$library
    [ -f "$lib" ] || fail "$library not in $pkglibdir"
    [ -x "$bin/corvanex-sim" ] || fail "corvanex-sim not in $bindir"
    local metainfo=$root/$datadir/metainfo/example.corvane.Parvex.metainfo.xml
    [ -f "$metainfo" ] || fail "no metainfo"
    sed -n 's/.*<launchable type="desktop-id">\(.*\)<.*/\1/p' "$metainfo" | while read -r launchable; do
        [ -f "$root/$datadir/applications/$launchable" ] || echo "$launchable"
    done >"$tmp/missing-launchers"
    [ ! -s "$tmp/missing-launchers" ] || fail "launchers missing: $(cat "$tmp/missing-launchers")"

    local runpath
    runpath="\$ORIGIN/$(realpath -m --relative-to="/$bindir" "/$pkglibdir")"
    for program in "${programs[@]}"; do
        [ -x "$bin/$program" ] || { fail "$program not in $bindir"; continue; }
        local dynamic
        dynamic=$(readelf -d "$bin/$program")
        grep -q "R.*PATH.*\[$runpath\]\$" <<<"$dynamic" ||
            fail "$program: RUNPATH is not $runpath: $(grep PATH <<<"$dynamic")"
        if grep -q "NEEDED.*\[$library\]" <<<"$dynamic"; then
            local found
            found=$(env -u LD_LIBRARY_PATH ldd "$bin/$program" | awk -v l="$library" '$1 == l { print $3 }')
            if [ -z "$found" ] || [ "$(realpath "$found")" != "$(realpath "$lib")" ]; then
                fail "$program: ldd finds $library at '${found:-nowhere}'"
            fi
        fi
    done

    # One launcher per program, naming an installed program and an installed icon.
    local desktop count=0
    for desktop in "$root/$datadir"/applications/*.desktop; do
        [ -f "$desktop" ] || continue
        count=$((count + 1))
        local exec icon
        exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
        icon=$(sed -n 's/^Icon=//p' "$desktop")
        [ -x "$bin/$exec" ] || fail "$(basename "$desktop") starts $exec, which is not installed"
        [ -f "$root/$datadir/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no SVG icon $icon"
        for size in 16 32 48 256; do
            file "$root/$datadir/icons/hicolor/${size}x$size/apps/$icon.png" |
                grep -q "PNG image data, $size x $size" || fail "no ${size}px icon $icon"
        done
    done
    [ "$count" -eq "${#programs[@]}" ] || fail "$count launchers for ${#programs[@]} programs"
}

# Each program starts from the tree, loads the library from it and is still up 2 s later.
loaded_library() { sed -n "s/.*calling init: \(.*\/$library\)\$/\1/p" "$tmp/ld-$1".* 2>/dev/null | head -1; }
check_start() {
    local root=$1 program i
    for program in "${programs[@]}"; do
        local state=$tmp/state-$program
        "$root/$bindir/corvanex-sim" --state-dir "$state" plug >/dev/null ||
            fail "the installed corvanex-sim cannot plug the adapter in"
        env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen CORVANEX_SIM_STATE_DIR="$state" \
            LD_DEBUG=libs LD_DEBUG_OUTPUT="$tmp/ld-$program" "$root/$bindir/$program" \
            >"$tmp/out-$program" 2>&1 &
        pids+=($!)
    done
    # Wait for the library to be loaded (the tabbed demo loads it while starting up), on a
    # busy machine too; then give each program time to fail.
    for i in "${!programs[@]}"; do
        for _ in $(seq 300); do
            [ -n "$(loaded_library "${programs[$i]}")" ] || ! kill -0 "${pids[$i]}" 2>/dev/null && break
            sleep 0.1
        done
    done
    sleep 2
    for i in "${!programs[@]}"; do
        local pid=${pids[$i]} loaded rc
        program=${programs[$i]}
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid"
            wait "$pid" 2>/dev/null || true
        else
            wait "$pid" && rc=0 || rc=$?
            fail "$program stopped (exit $rc): $(head -c 2000 "$tmp/out-$program")"
        fi
        loaded=$(loaded_library "$program")
        if [ -z "$loaded" ] || [ "$(realpath "$loaded")" != "$(realpath "$root/$pkglibdir/$library")" ]; then
            fail "$program loaded $library from '${loaded:-nowhere}'"
        fi
    done
}

# The Python module, when the build has it: Debian's python3 imports it from the tree
# (where it finds it with the prefix /usr or /usr/local) and loads the tree's library.
check_python() {
    local root=$1 site
    [ -f "$build/python/parvex/__init__.py" ] || return 0
    # Debian's python3 cannot load a module built with the sanitizers (their runtime must
    # come first in the process); the module is checked in the plain build.
    if grep -q '^PARVEX_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt"; then
        echo "the Python module is not imported: a sanitizer build"
        return 0
    fi
    case $prefix in
    /usr) site=$root/lib/python3/dist-packages ;;
    *) site=$(echo "$root"/lib/python3.*/dist-packages) ;;
    esac
    [ -f "$site/parvex/__init__.py" ] || { fail "the Python module is not in $site"; return; }
    local loaded
    loaded=$(cd "$tmp" && env -u LD_LIBRARY_PATH PYTHONPATH="$site" /usr/bin/python3 -c \
        'import parvex; print(parvex.library_path())') || { fail "python3 cannot import parvex"; return; }
    [ "$(realpath "$loaded")" = "$(realpath "$root/$pkglibdir/$library")" ] ||
        fail "parvex loaded $library from '$loaded'"
}

# The copyright and changelog files, and a compressed manual page for every program.
check_docs() {
    local root=$1 doc=$1/$datadir/doc/parvex program
    head -1 "$doc/copyright" 2>/dev/null |
        grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
        fail "no machine-readable copyright file"
    grep -q '^License: Expat$' "$doc/copyright" 2>/dev/null || fail "copyright: no Expat (MIT) licence"
    gzip -t "$doc/changelog.gz" 2>/dev/null || fail "no compressed changelog"
    for program in "$root/$bindir"/*; do
        program=$(basename "$program")
        gzip -t "$root/$datadir/man/man1/$program.1.gz" 2>/dev/null ||
            fail "no compressed manual page for $program"
    done
    [ -f "$root/$datadir/bash-completion/completions/corvanex-sim" ] ||
        fail "no bash completion for corvanex-sim"

    # The AppStream release is the changelog's latest entry, and the AppStream file's
    # own licence is the one the copyright file gives it.
    local metainfo=$root/$datadir/metainfo/example.corvane.Parvex.metainfo.xml
    local released changed
    released=$(sed -n 's/.*<release [^>]*date="\([0-9-]*\)".*/\1/p' "$metainfo" | head -1)
    changed=$(zcat "$doc/changelog.gz" 2>/dev/null | sed -n 's/^ -- .*>  //p' | head -1)
    changed=$(date -u -d "$changed" +%F 2>/dev/null || echo "'$changed'")
    [ "$released" = "$changed" ] ||
        fail "AppStream release date $released, changelog date $changed"
    local licence granted
    licence=$(sed -n 's/.*<metadata_license>\(.*\)<\/metadata_license>.*/\1/p' "$metainfo")
    granted=$(licence_of packaging/example.corvane.Parvex.metainfo.xml "$doc/copyright")
    [ "$licence" = "$granted" ] || { [ "$licence" = MIT ] && [ "$granted" = Expat ]; } ||
        fail "the AppStream file's metadata_license is $licence, the copyright file gives it ${granted:-none}"
}

# licence_of PATH COPYRIGHT: the License of the last Files paragraph of a machine-readable
# copyright file whose patterns match PATH (a path in the source tree).
licence_of() {
    local path=$1 licence="" files=() in_files=false line pattern
    while IFS= read -r line || [ -n "$line" ]; do
        case $line in
        Files:*) read -ra files <<<"${line#Files:}"; in_files=true ;;
        " "*) ! $in_files || { read -ra more <<<"$line"; files+=("${more[@]}"); } ;;
        License:*)
            in_files=false
            for pattern in "${files[@]}"; do
                # shellcheck disable=SC2053 # the pattern is a glob on purpose
                [[ $path == $pattern ]] && licence=$(awk '{ print $2 }' <<<"$line")
            done
            files=()
            ;;
        *) in_files=false ;;
        esac
    done <"$2"
    echo "$licence"
}

# The .deb, built by cpack into the temporary folder: sets deb.
build_deb() {
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 || {
        cat "$tmp/cpack.log"
        exit 1
    }
    local debs=("$tmp"/pkg/*.deb)
    [ -f "${debs[0]}" ] || { cat "$tmp/cpack.log"; exit 1; }
    deb=${debs[0]}
}

case $mode in
install)
    DESTDIR="$tmp/dest" cmake --install "$build" >"$tmp/install.log" || {
        cat "$tmp/install.log"
        exit 1
    }
    check_tree "$tmp/dest$prefix"
    check_python "$tmp/dest$prefix"
    # The Debian package's own files go into the .deb only.
    for debian_only in "$datadir/lintian" "$datadir/doc/parvex/copyright" "$datadir/doc/parvex/changelog"; do
        [ ! -e "$tmp/dest$prefix/$debian_only" ] || fail "a plain installation holds $debian_only"
    done
    check_start "$tmp/dest$prefix"
    ;;
deb)
    build_deb
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = parvex ] || fail "Package: $(field Package)"
    [ "$(field Section)" = electronics ] || fail "Section: $(field Section)"
    person='^[^<]+ <[^@>]+@[^>]+>$'
    [[ $(field Maintainer) =~ $person && $(field Maintainer) != *@example.com* ]] ||
        fail "Maintainer: $(field Maintainer)"
    [[ $(field Homepage) == https://* ]] || fail "Homepage: $(field Homepage)"
    [ -n "$(field Description)" ] || fail "no Description"
    depends=$(field Depends)
    # Any of the usual CJK fonts and the toolkit's translations are declared by hand;
    # libc6 and Qt come from dpkg-shlibdeps.
    for dep in "fonts-wqy-microhei | fonts-noto-cjk | fonts-wqy-zenhei" qt6-translations-l10n \
        libc6 libqt6widgets6; do
        sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends" | grep -qxF "$dep" ||
            fail "Depends lacks $dep: $depends"
    done
    if dpkg-deb -c "$deb" | grep -v '^d' | grep -Ev " \./usr/(bin|lib|share)/"; then
        fail "files outside usr/bin, usr/lib and usr/share"
    fi
    # The library lives in a private folder: no maintainer script runs ldconfig.
    dpkg-deb -e "$deb" "$tmp/control"
    for script in preinst postinst prerm postrm; do
        [ ! -f "$tmp/control/$script" ] || ! grep -q ldconfig "$tmp/control/$script" ||
            fail "$script calls ldconfig"
    done
    # The Python module's bytecode is made at install and removed with the package, so
    # that a purge leaves no __pycache__ behind.
    if dpkg-deb -c "$deb" | grep -q '/dist-packages/parvex/__init__\.py$'; then
        grep -q '^ *py3compile -p parvex$' "$tmp/control/postinst" 2>/dev/null ||
            fail "postinst does not compile the Python module (py3compile)"
        grep -q '^ *py3clean -p parvex$' "$tmp/control/prerm" 2>/dev/null ||
            fail "prerm does not remove the Python module's bytecode (py3clean)"
    fi
    dpkg-deb -x "$deb" "$tmp/unpacked"
    check_tree "$tmp/unpacked$prefix"
    check_python "$tmp/unpacked$prefix"
    check_docs "$tmp/unpacked$prefix"
    ;;
lintian)
    if ! command -v lintian >/dev/null; then
        echo "lintian is not installed: the .deb is not checked (scripts/setup.sh installs it)"
        exit 0
    fi
    build_deb
    lintian --allow-root --fail-on error,warning --tag-display-limit 0 --display-info --info "$deb" \
        >"$tmp/lintian.log" 2>&1 || {
        cat "$tmp/lintian.log"
        fail "lintian found errors or warnings without a written reason"
    }
    # An override that silences nothing any more hides the next real finding, and its
    # reason has gone stale.
    if grep -E '^[EWI]: [^ ]+: (unused|mismatched)-override ' "$tmp/lintian.log"; then
        fail "lintian overrides that silence nothing: remove them"
    fi
    [ "$failures" -ne 0 ] || cat "$tmp/lintian.log"
    ;;
*)
    echo "usage: $0 install|deb|lintian BUILD PREFIX BINDIR PKGLIBDIR DATADIR PROGRAM..." >&2
    exit 2
    ;;
esac

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed ($mode)"
