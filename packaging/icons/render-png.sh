#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the PNG sizes of the program icons from their SVG sources (needs rsvg-convert,
# package librsvg2-bin). The PNGs are kept in the tree so that a build needs no renderer.
set -euo pipefail
cd "$(dirname "$0")"
for svg in *.svg; do
    name="${svg%.svg}"
    for size in 16 24 32 48 64 128 256; do
        rsvg-convert -w "$size" -h "$size" "$svg" -o "$name-$size.png"
    done
done
