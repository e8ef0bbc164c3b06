#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz (or $BUILD_DIR) and runs each from its
# seed corpus for a fixed number of inputs (engine_fuzz $FUZZ_RUNS, default 30000; utf8_fuzz
# $FUZZ_RUNS_UTF8, default 20000; store_fuzz $FUZZ_RUNS_STORE, default 5000). Any report
# (sanitizer, crash, timeout, out of memory) fails the script; the input that caused it is left
# in build-fuzz/artifacts/. Longer runs: the targets take libFuzzer's own options, for example
# build-fuzz/fuzz/engine_fuzz -max_total_time=1800 -jobs=8 -workers=8 CORPUS.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-fuzz}
runs=${FUZZ_RUNS:-30000}
utf8Runs=${FUZZ_RUNS_UTF8:-20000}
storeRuns=${FUZZ_RUNS_STORE:-5000}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMEKO_FUZZ=ON -DLUMEKO_WITH_QT=OFF -DLUMEKO_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" --target engine_fuzz utf8_fuzz store_fuzz -j "${JOBS:-$(nproc)}"

corpus=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-fuzz.XXXXXX")
storeCorpus=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-store-fuzz.XXXXXX")
trap 'rm -rf "$corpus" "$storeCorpus"' EXIT INT TERM
bash fuzz/make-seeds.sh "$corpus" >/dev/null
bash fuzz/make-store-seeds.sh "$storeCorpus" >/dev/null
mkdir -p "$BUILD_DIR/artifacts"
# Runs one target; a report fails the script after the output that tells it.
Fuzz() {
  local target=$1 count=$2 seeds=${3:-$corpus} maxLen=${4:-1024} status=0
  local log="$BUILD_DIR/artifacts/$target-last-run.log"
  "$BUILD_DIR/fuzz/$target" -runs="$count" -max_len="$maxLen" -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix="$BUILD_DIR/artifacts/$target-" -print_final_stats=1 "$seeds" >"$log" 2>&1 ||
    status=$?
  echo "$target:"
  grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|runtime error|^Done' "$log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $target reported a fault (status $status); see $log and $BUILD_DIR/artifacts/" >&2
    exit 1
  fi
}
# engine_fuzz reads 256 bytes of style and at most 256 of text: longer inputs add nothing.
Fuzz engine_fuzz "$runs" "$corpus" 512
Fuzz utf8_fuzz "$utf8Runs"
Fuzz store_fuzz "$storeRuns" "$storeCorpus"
