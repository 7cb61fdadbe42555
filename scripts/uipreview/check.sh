#!/bin/sh
# Static checks of the pages (a CTest test, ui.PageCheck): scripts at the language level and with
# the library the pages' engine (QtWebKit 5.212) has, no markup or script built from text, a
# Content-Security-Policy and no inline script or style on every page, and complete language
# files. It first proves that it still finds the faults planted in tests/data/pagecheck. Needs
# node and Debian's node-acorn (scripts/deps.sh installs both).
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
# Debian's node modules, for a node that does not look there itself
NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export NODE_PATH
fail=0
planted="$root/tests/data/pagecheck"
node "$root/scripts/uipreview/check-pages.js" "$planted" --expect "$planted/findings.txt" || fail=1
node "$root/scripts/uipreview/check-pages.js" "$root/ui" || fail=1
node "$root/scripts/uipreview/genlng.js" --check || fail=1
[ $fail -eq 0 ] && echo "pages: all checks passed"
exit $fail
