#!/usr/bin/env bash
# Writes the fuzzer's seed corpus into DIR: every text of fuzz/seeds/ and samples/, and slices of
# the benchmark corpus when it has been made, each behind an empty style part (every value kept
# at its default), so that the fuzzer starts from real text under the usual layout.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: make-seeds.sh DIR}
mkdir -p "$dir"
style_bytes=256
n=0
seed() {
    n=$((n + 1))
    { head -c "$style_bytes" /dev/zero; cat; } > "$dir/seed-$n"
}
for f in "$top"/fuzz/seeds/*.txt "$top"/samples/*.txt; do seed < "$f"; done
corpus=$top/bench/corpus/ja-sjis.txt
if [ -f "$corpus" ]; then
    for i in $(seq 0 15); do
        head -c $((i * 1000003 + 1500)) "$corpus" | tail -c 1500 | seed
    done
fi
echo "make-seeds: $n seeds in $dir"
