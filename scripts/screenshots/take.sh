#!/bin/bash
# Renders the main screens into docs/screenshots/ under Xvfb (real X11 windows).
#   scripts/screenshots/take.sh [lng]
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/deps.sh"
quiverlock_install_deps
cmake --build "$root/build" -j2 --target ui_screenshots quiverlock_data >/dev/null
out="$root/docs/screenshots"
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1600x1000x24" "$root/build/bin/ui_screenshots" "$out" "${1:-en}"
