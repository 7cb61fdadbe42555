#!/bin/sh
# Development check: the pages in a real QtWebKit 5.212 view, loaded from a resource file under
# qrc:/App/ as the program does, with the fake bridge of fake-bridge.js.
# Usage: scripts/uipreview/qtwebkit-check.sh OUTDIR "page?query" WxH name "script" ...
set -e
here=$(cd "$(dirname "$0")" && pwd)
out=$1; shift
work=${TMPDIR:-/tmp}/quiverlock-qtwebkit
mkdir -p "$work" "$out"
if [ ! -x "$work/check" ] || [ "$here/qtwebkit-check.cpp" -nt "$work/check" ]; then
  g++ -std=c++17 -fPIC -o "$work/check" "$here/qtwebkit-check.cpp" $(pkg-config --cflags --libs Qt5WebKitWidgets Qt5Widgets)
fi
"$here/preview.sh" "$out" >/dev/null
site=${TMPDIR:-/tmp}/quiverlock-uipreview
( cd "$site" && { echo '<RCC><qresource prefix="/App">'; find . -type f | sed 's|^\./||' | while read f; do echo "<file>$f</file>"; done; echo '</qresource></RCC>'; } > site.qrc && rcc -binary site.qrc -o "$work/site.rcc" )
while [ $# -ge 4 ]; do
  echo "== $1"
  QT_QPA_PLATFORM=offscreen "$work/check" "$work/site.rcc" "qrc:/App/$1" "$2" "$out/$3.png" "$4" 2>&1 | grep -v XDG_RUNTIME || true
  shift 4
done
