#!/usr/bin/env bash
# Renders the program icon's PNG (embedded in the program) from its SVG after the SVG changes.
set -euo pipefail
cd "$(dirname "$0")/../assets"
rsvg-convert -w 256 -h 256 korvani.svg -o korvani.png
