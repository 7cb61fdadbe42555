#!/bin/sh
# Static checks of the pages: syntax, engine features QtWebKit 5.212 lacks, markup insertion,
# a Content-Security-Policy on every page, and complete language files.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/ui"
fail=0
for f in js/*.js; do node --check "$f" || fail=1; done
if grep -nE '=>|`|\basync\b|\bawait\b|\bfetch\(|\blet |\bconst |\.includes\(|padStart|Object\.(values|entries)|^\s*(import|export) |customElements|IntersectionObserver|TextEncoder' js/*.js \
    | grep -v '^js/strings-en.js' | grep -vE '^[^:]+:[0-9]+:\s*(\*|/\*|//)'; then
  echo "features the engine lacks (or newer syntax) found above"; fail=1
fi
if grep -nE 'innerHTML|outerHTML|insertAdjacentHTML|document\.write|\beval\(|new Function' js/*.js; then
  echo "markup or script built from text found above"; fail=1
fi
for f in *.html; do
  grep -q 'http-equiv="Content-Security-Policy"' "$f" || { echo "$f: no Content-Security-Policy"; fail=1; }
  if grep -nE '<script>|<style|style="| on[a-z]+="' "$f"; then echo "$f: inline script or style"; fail=1; fi
done
if grep -n 'var(--' css/*.css; then echo "custom properties found above"; fail=1; fi
node "$root/scripts/uipreview/genlng.js" --check || fail=1
[ $fail -eq 0 ] && echo "pages: all checks passed"
exit $fail
