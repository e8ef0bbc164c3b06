#!/usr/bin/env bash
# A counting pass over the whole Japanese corpus (lumeko-inspect count: the reader, the rows and
# the pages on the recording printer, as every pass counts) against `wc -l` on the same file:
# the CPU time of each (user + system, best of RUNS, the file already in the page cache) and
# their ratio, and, unless INSTRUCTIONS=0, the instructions of each under valgrind's callgrind,
# which stay the same however loaded the machine is (CPU times do not quite: a busy machine
# slows both, not always alike).
#
# usage: bench/count-vs-wc.sh [CORPUS]   (BUILD_DIR selects the build, default build; RUNS the
#        runs of each, default 5; --set NAME=VALUE options for the count in COUNT_SETTINGS,
#        e.g. "--set Kinsoku=1 --set WordWrapping=1")
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$top/build}
corpus=${1:-$here/corpus/ja-sjis.txt}
inspect=$BUILD_DIR/tools/lumeko-inspect
runs=${RUNS:-5}
read -r -a settings <<< "${COUNT_SETTINGS:-}"

[ -f "$corpus" ] || { echo "count-vs-wc: no corpus at $corpus (run bench/make-corpus.sh)" >&2; exit 1; }
[ -x "$inspect" ] || { echo "count-vs-wc: no $inspect (build first)" >&2; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-count.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM

# Best CPU seconds of `runs` runs, to the millisecond (bash's own timing of the child).
cpu() {
    local best="" t
    for ((i = 0; i < runs; i++)); do
        t=$( { TIMEFORMAT='%3U %3S'; time "$@" > /dev/null 2> /dev/null; } 2>&1 | awk '{ printf "%.3f", $1 + $2 }')
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    done
    echo "$best"
}

instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" "$@" > /dev/null 2> "$tmp/cg.log" ||
        { echo "count-vs-wc: $1 failed under valgrind" >&2; cat "$tmp/cg.log" >&2; exit 1; }
    awk '/Collected :/ { n += $NF } END { print n }' "$tmp/cg.log"
}

cat "$corpus" > /dev/null  # into the page cache
echo "$(basename "$corpus"): $(stat -c %s "$corpus") bytes, $(wc -l < "$corpus") lines"
"$inspect" count "${settings[@]}" "$corpus" | sed -n 's/^sheets /count: sheets /p'
l_cpu=$(cpu "$inspect" count "${settings[@]}" "$corpus")
w_cpu=$(cpu wc -l "$corpus")
printf 'CPU seconds: lumeko-inspect count %.3f, wc -l %.3f: %.1fx\n' "$l_cpu" "$w_cpu" \
    "$(awk -v a="$l_cpu" -v b="$w_cpu" 'BEGIN { print a / b }')"
if [ "${INSTRUCTIONS:-1}" != 0 ] && command -v valgrind > /dev/null; then
    l_ir=$(instructions "$inspect" count "${settings[@]}" "$corpus")
    w_ir=$(instructions wc -l "$corpus")
    awk -v a="$l_ir" -v b="$w_ir" 'BEGIN { printf "instructions: lumeko-inspect count %.1f M, wc -l %.1f M: %.1fx\n", a / 1e6, b / 1e6, a / b }'
fi
echo "(CPU: best of $runs runs, wall times left out: on a busy machine they say little)"
