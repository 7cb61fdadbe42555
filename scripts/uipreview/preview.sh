#!/bin/sh
# Development preview: copies ui/ with the fake bridge into a temporary site and takes
# headless Chromium screenshots. Usage: scripts/uipreview/preview.sh OUTDIR "page?query" WxH name ...
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
site=${TMPDIR:-/tmp}/quiverlock-uipreview
out=$1; shift
rm -rf "$site"; mkdir -p "$site" "$out"
cp -r "$root/ui/." "$site/"
cp "$here/fake-bridge.js" "$site/js/"
node -e '
const fs=require("fs");const o={};
for (const l of ["en","zh-CN"]) { const t=fs.readFileSync(process.argv[1]+"/lng/"+l+"/language.lng","utf8"); o[l]=t.slice(t.indexOf("/*{translate below}*/")+22); }
fs.writeFileSync(process.argv[2]+"/js/preview-lng.js","window.PREVIEW_LNG="+JSON.stringify(o)+";");' "$root" "$site"
for f in "$site"/*.html; do
  sed -i 's|<script src="js/strings-en.js"></script>|<script src="js/preview-lng.js"></script><script src="js/fake-bridge.js"></script><script src="js/strings-en.js"></script>|' "$f"
done
while [ $# -ge 3 ]; do
  page=$1; size=$2; name=$3; shift 3
  chromium --headless --no-sandbox --disable-gpu --disable-background-networking --hide-scrollbars \
    --allow-file-access-from-files --virtual-time-budget=3000 --window-size="$size" \
    --screenshot="$out/$name.png" "file://$site/$page" >/dev/null 2>&1 || echo "failed: $page"
done
