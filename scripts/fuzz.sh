#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz (or $BUILD_DIR) and runs each from the
# seed corpus for a fixed number of inputs (engine_fuzz $FUZZ_RUNS, default 30000: under three
# minutes on two cores; utf8_fuzz $FUZZ_RUNS_UTF8, default 20000). Any report (sanitizer, crash,
# timeout, out of memory) fails the script; the input that caused it is left in
# build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-fuzz}
runs=${FUZZ_RUNS:-30000}
utf8Runs=${FUZZ_RUNS_UTF8:-20000}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMEKO_FUZZ=ON -DLUMEKO_WITH_QT=OFF -DLUMEKO_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" --target engine_fuzz utf8_fuzz -j "${JOBS:-$(nproc)}"

corpus=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-fuzz.XXXXXX")
trap 'rm -rf "$corpus"' EXIT INT TERM
bash fuzz/make-seeds.sh "$corpus" >/dev/null
mkdir -p "$BUILD_DIR/artifacts"
# Runs one target; a report fails the script after the output that tells it.
Fuzz() {
  local target=$1 count=$2 status=0
  local log="$BUILD_DIR/artifacts/$target-last-run.log"
  "$BUILD_DIR/fuzz/$target" -runs="$count" -max_len=1024 -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix="$BUILD_DIR/artifacts/$target-" -print_final_stats=1 "$corpus" >"$log" 2>&1 ||
    status=$?
  echo "$target:"
  grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|runtime error|^Done' "$log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $target reported a fault (status $status); see $log and $BUILD_DIR/artifacts/" >&2
    exit 1
  fi
}
Fuzz engine_fuzz "$runs"
Fuzz utf8_fuzz "$utf8Runs"
