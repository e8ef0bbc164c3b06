#!/usr/bin/env bash
# The main job on the bundled Shift-JIS sample: `lumeko /q` prints it on the PDF printer of a
# fresh configuration, next to the sample, and says where the PDF went.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$PWD/$BUILD_DIR" ;; esac
LUMEKO_HOME=$(mktemp -d)
export LUMEKO_HOME
trap 'rm -rf "$LUMEKO_HOME"' EXIT
# The sample's style: kinsoku, word wrapping, continuous keisen, a header and a footer. The
# settings store falls back to LUMEKO.INI for every value it does not hold.
cat > "$LUMEKO_HOME/LUMEKO.INI" <<'INI'
[STYLE0]
Kinsoku=1
WordWrapping=1
KeisenRenzoku=1
HeaderPrint=1
HeaderForm=%f|%Y/%m/%d|%p / %P
FooterPrint=1
FooterForm=|- %p -
INI
cd samples
# The PDF printer writes sample-sjis.txt.pdf here (" (2)" and so on when it exists already);
# lumeko says on standard error where it went.
"$BUILD_DIR/app/lumeko" /q sample-sjis.txt
