#!/usr/bin/env bash
# The main job on the bundled Shift-JIS sample: print it to a PDF file and say where it went.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
OUT=${1:-${OUT:-$PWD/sample-sjis.pdf}}
"$BUILD_DIR/tools/lumeko-inspect" pdf --set Kinsoku=1 --set WordWrapping=1 --set KeisenRenzoku=1 \
  --set HeaderPrint=1 --set 'HeaderForm=%f|%Y/%m/%d|%p / %P' --set FooterPrint=1 \
  --set 'FooterForm=|- %p -' samples/sample-sjis.txt "$OUT"
echo "Printed samples/sample-sjis.txt to $OUT"
