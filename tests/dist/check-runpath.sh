#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-runpath.sh BUILD: every program and shared library built below BUILD may carry
# only absolute or $ORIGIN-based RUNPATH/RPATH entries. An empty entry (a leading,
# trailing or doubled ':') or a relative one makes the loader search the folder the
# program was started from.
set -euo pipefail
build=$1
checked=0 failures=0
while IFS= read -r -d '' file; do
    # ELF files only: programs, shared libraries, loadable modules.
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    type=$(readelf -h "$file" 2>/dev/null | sed -n 's/^ *Type: *\([A-Z]*\).*/\1/p')
    [ "$type" = EXEC ] || [ "$type" = DYN ] || continue
    checked=$((checked + 1))
    while IFS= read -r path; do
        if [[ -z $path || $path == :* || $path == *: || $path == *::* ]]; then
            echo "FAIL: ${file#"$build"/}: empty entry in [$path]" >&2
            failures=$((failures + 1))
            continue
        fi
        IFS=: read -r -a entries <<<"$path"
        for entry in "${entries[@]}"; do
            # shellcheck disable=SC2016 # the literal $ORIGIN, as the loader reads it
            case $entry in
            /* | '$ORIGIN' | '$ORIGIN'/* | '${ORIGIN}' | '${ORIGIN}'/*) ;;
            *)
                echo "FAIL: ${file#"$build"/}: relative entry '$entry' in [$path]" >&2
                failures=$((failures + 1))
                ;;
            esac
        done
    done < <(readelf -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p')
done < <(find "$build" -path "$build/CMakeFiles" -prune -o -type f \( -perm -u+x -o -name '*.so*' \) -print0)

if ((checked == 0)); then
    echo "FAIL: no program or library found below $build" >&2
    exit 1
fi
if ((failures)); then
    echo "$failures RUNPATH fault(s) in $checked files" >&2
    exit 1
fi
echo "$checked programs and libraries: no empty or relative RUNPATH entry"
