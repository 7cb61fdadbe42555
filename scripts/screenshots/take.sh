#!/bin/bash
# Renders the main screens into docs/screenshots/ under Xvfb (real X11 windows), as a desktop with
# a compositor shows them; then takes the same windows from Xvfb's screen, which has no compositor,
# into a temporary folder and fails when the float bar's window shows black, see-through parts.
#   scripts/screenshots/take.sh [lng]
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/deps.sh"
quiverlock_install_deps
cmake --build "$root/build" -j2 --target ui_screenshots quiverlock_data >/dev/null
out="$root/docs/screenshots"
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1600x1000x24" "$root/build/bin/ui_screenshots" "$out" "${1:-en}"
x11=$(mktemp -d)
trap 'rm -rf "$x11"' EXIT
xvfb-run -a -s "-screen 0 1600x1000x24" "$root/build/bin/ui_screenshots" "$x11" "${1:-en}" --x11 | grep -v '\.png$'
