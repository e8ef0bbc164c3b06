#!/usr/bin/env bash
# The main job on the bundled Shift-JIS sample.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
"$BUILD_DIR/tools/lumeko-inspect" rows --set Kinsoku=1 --set WordWrapping=1 samples/sample-sjis.txt
