#!/usr/bin/env bash
# What `lumeko /q` costs before its first page and for each page after it, headless (no
# display) on the built-in PDF printer: the instructions it runs (valgrind's callgrind, the
# program and every thread of it; they stay the same however loaded the machine is, unlike
# wall times, which are shown only as a rough guide), its peak resident memory
# (/usr/bin/time) and what it asks of the print system (strace, when installed). Start-up is
# a one-line file; the cost of a page is the difference between the start of the Japanese
# corpus (each size in PAGES_KIB) and the one-line file, over the difference in pages (the
# sizes need not agree: the text differs along the corpus, and what grows with the distinct
# characters rather than the pages weighs more on fewer pages). Each run prints into a folder
# of its own, with the configuration folder a run before it made (a fresh configuration,
# created by that first run, is measured on its own line).
#
# usage: bench/startup.sh [CORPUS]   (BUILD_DIR selects the build, default build; PAGES_KIB the
#        KiB sizes of the many-page files, default "256 1024"; RUNS the runs for the peak
#        memory and wall time, best taken, default 3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$top/build}
corpus=${1:-$here/corpus/ja-sjis.txt}
lumeko=$BUILD_DIR/app/lumeko
runs=${RUNS:-3}
pages_kib=${PAGES_KIB:-256 1024}

[ -x "$lumeko" ] || { echo "startup: no $lumeko (build first)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "startup: valgrind is not installed" >&2; exit 1; }
command -v pdfinfo >/dev/null || { echo "startup: pdfinfo is not installed (poppler-utils)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "startup: /usr/bin/time is not installed (package time)" >&2; exit 1; }
[ -f "$corpus" ] || { echo "startup: no corpus at $corpus (run bench/make-corpus.sh)" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-startup.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM

# Headless: no display of any kind, so that /q takes the path without a window.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
# The style's printer is the PDF printer even on a machine whose print system has a default
# printer; the print system itself is left as it is (the PDF printer should not talk to it).
new_home() {
    rm -rf "$tmp/home"
    mkdir -p "$tmp/home"
    printf '[STYLE0]\nPrinterName=PDF\n' > "$tmp/home/LUMEKO.INI"
}
export LUMEKO_HOME=$tmp/home

mkdir -p "$tmp/in"
printf 'Lumeko \223\372\226\173\214\352\n' > "$tmp/in/one-line.txt"  # "Lumeko 日本語" in Shift-JIS

# Runs lumeko /q FILE in an empty folder (the PDF goes to the current folder); prints the PDF's
# pages.
run_dir() { rm -rf "$tmp/run"; mkdir -p "$tmp/run"; }
pdf_pages() { pdfinfo "$tmp/run/$(basename "$1").pdf" | awk '/^Pages:/ { print $2 }'; }

# Instructions of one run: the sum of callgrind's totals over the program and its threads.
instructions() {
    run_dir
    (cd "$tmp/run" && valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.%p" \
        "$lumeko" /q "$1" 2> "$tmp/cg.log" > /dev/null) ||
        { echo "startup: lumeko /q failed under valgrind:" >&2; cat "$tmp/cg.log" >&2; exit 1; }
    rm -f "$tmp"/cg.[0-9]*
    awk '/Collected :/ { n += $NF } END { print n }' "$tmp/cg.log"
}

# Best of `runs` runs: "peak-KiB wall-s cpu-s".
memory() {
    local best="" line
    for ((i = 0; i < runs; i++)); do
        run_dir
        (cd "$tmp/run" && /usr/bin/time -f "%M %e %U %S" -o "$tmp/time" "$lumeko" /q "$1" 2> /dev/null > /dev/null) ||
            { echo "startup: lumeko /q $1 failed" >&2; exit 1; }
        line=$(awk '{ printf "%d %.3f %.3f\n", $1, $2, $3 + $4 }' "$tmp/time")
        if [ -z "$best" ] || [ "${line%% *}" -lt "${best%% *}" ]; then best=$line; fi
    done
    echo "$best"
}

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
mega() { awk -v n="$1" 'BEGIN { printf "%.1f", n / 1e6 }'; }

printf '%-30s %6s %14s %10s %8s %8s\n' case pages "instructions" "peak MiB" wall-s cpu-s

# A fresh configuration folder: the first run ever creates it.
new_home
fresh_ir=$(instructions "$tmp/in/one-line.txt")
new_home
read -r fresh_kib fresh_wall fresh_cpu < <(runs=1 memory "$tmp/in/one-line.txt")
printf '%-30s %6s %14s %10s %8s %8s\n' "one line, fresh configuration" 1 "$(mega "$fresh_ir") M" \
    "$(mib "$fresh_kib")" "$fresh_wall" "$fresh_cpu"

# The configuration as the first run left it.
one_ir=$(instructions "$tmp/in/one-line.txt")
one_pages=$(pdf_pages "$tmp/in/one-line.txt")
read -r one_kib one_wall one_cpu < <(memory "$tmp/in/one-line.txt")
printf '%-30s %6s %14s %10s %8s %8s\n' "one line (start-up)" "$one_pages" "$(mega "$one_ir") M" \
    "$(mib "$one_kib")" "$one_wall" "$one_cpu"

# What the one-line run asks of the print system (strace): HTTP requests to cupsd, whatever
# the socket, and the connections to it and to the D-Bus system bus.
if command -v strace > /dev/null; then
    run_dir
    (cd "$tmp/run" && strace -f -qq -s 8 -e trace=connect,write,writev,sendto,sendmsg -o "$tmp/strace" \
        "$lumeko" /q "$tmp/in/one-line.txt" > /dev/null 2>&1) || { echo "startup: lumeko /q failed under strace" >&2; exit 1; }
    awk '/connect\(/ && /cups\.sock|htons\(631\)/ { cups++ }
         /connect\(/ && /system_bus_socket/ { bus++ }
         /"(POST|GET|PUT) / { requests++ }
         END { printf "one line, print system: %d requests to cupsd over %d connections; %d connections to the system bus\n", requests, cups, bus }' "$tmp/strace"
fi

for kib in $pages_kib; do
    head -c $((kib * 1024)) "$corpus" | sed '$d' > "$tmp/in/pages.txt"
    many_ir=$(instructions "$tmp/in/pages.txt")
    many_pages=$(pdf_pages "$tmp/in/pages.txt")
    read -r many_kib many_wall many_cpu < <(memory "$tmp/in/pages.txt")
    printf '%-30s %6s %14s %10s %8s %8s\n' "first ${kib} KiB of the corpus" "$many_pages" \
        "$(mega "$many_ir") M" "$(mib "$many_kib")" "$many_wall" "$many_cpu"
    echo "$kib $many_ir $many_pages" >> "$tmp/many"
done
while read -r kib many_ir many_pages; do
    awk -v a="$one_ir" -v b="$many_ir" -v p="$one_pages" -v q="$many_pages" -v k="$kib" \
        'BEGIN { printf "per page, first %d KiB: %.3f M instructions ((%d - %d) / (%d - %d) pages)\n", k, (b - a) / (q - p) / 1e6, b, a, q, p }'
done < "$tmp/many"
echo "(instructions: callgrind, stable under load; peak memory and times: best of $runs runs, the times only a guide on a busy machine)"
