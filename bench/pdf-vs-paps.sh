#!/usr/bin/env bash
# Prints 1 MB of the Japanese corpus to PDF with lumeko-inspect and, side by side, with paps
# (UTF-8 input, the same font IPAMincho at about the same size and lines per page), and shows
# pages per second and output size of each. paps writes PostScript, Lumeko PDF; each size is
# that of the file the tool writes.
#
# usage: bench/pdf-vs-paps.sh [CORPUS]   (BUILD_DIR selects the build, default build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$top/build}
corpus=${1:-$here/corpus/ja-sjis.txt}
inspect=$BUILD_DIR/tools/lumeko-inspect
runs=${RUNS:-3}

[ -f "$corpus" ] || { echo "pdf-vs-paps: no corpus at $corpus (run bench/make-corpus.sh)" >&2; exit 1; }
[ -x "$inspect" ] || { echo "pdf-vs-paps: no $inspect (build first)" >&2; exit 1; }
command -v paps >/dev/null || { echo "pdf-vs-paps: paps is not installed" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-pdf-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM

# The first MiB, cut at a line end so that no character is split.
head -c 1048576 "$corpus" | sed '$d' > "$tmp/sjis.txt"
iconv -f CP932 -t UTF-8 "$tmp/sjis.txt" > "$tmp/utf8.txt"

# Lumeko's defaults: 80 cells and 60 rows per page, 10 mm margins, "ＭＳ 明朝" (IPAMincho)
# 13 pixels at 96 dpi, that is 10 points; 84 dots per row at 600 dpi is 7.14 lines per inch.
# paps gets the same font, pitch and text block: left and top 10 mm (28 pt), the block 403 pt
# wide (80 half-width cells of 5 pt) and 605 pt high (60 rows of 10.08 pt).
paps_args=(--font="IPAMincho 10" --lpi=7.142857 --left-margin=28 --top-margin=28
           --right-margin=164 --bottom-margin=209 --paper=a4)

best() { sort -g | head -1; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
now() { date +%s.%N; }

lumeko_times=()
for ((i = 0; i < runs; i++)); do
    rm -f "$tmp/lumeko.pdf"
    t0=$(now)
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$inspect" pdf "$tmp/sjis.txt" "$tmp/lumeko.pdf" 2>/dev/null
    t1=$(now)
    lumeko_times+=("$(calc "$t1 - $t0")")
done
paps_times=()
for ((i = 0; i < runs; i++)); do
    t0=$(now)
    paps "${paps_args[@]}" "$tmp/utf8.txt" > "$tmp/paps.ps" 2>/dev/null
    t1=$(now)
    paps_times+=("$(calc "$t1 - $t0")")
done

lumeko_time=$(printf '%s\n' "${lumeko_times[@]}" | best)
paps_time=$(printf '%s\n' "${paps_times[@]}" | best)
lumeko_pages=$(pdfinfo "$tmp/lumeko.pdf" | awk '/^Pages:/ {print $2}')
paps_pages=$(grep -c '^%%Page:' "$tmp/paps.ps" || true)
lumeko_size=$(stat -c %s "$tmp/lumeko.pdf")
paps_size=$(stat -c %s "$tmp/paps.ps")

input_size=$(stat -c %s "$tmp/sjis.txt")
echo "input: $input_size bytes of $(basename "$corpus") (best of $runs runs)"
printf '%-8s %7s %9s %10s %12s\n' tool pages seconds pages/s "output bytes"
printf '%-8s %7d %9.3f %10.1f %12d  PDF\n' lumeko "$lumeko_pages" "$lumeko_time" \
    "$(calc "$lumeko_pages / $lumeko_time")" "$lumeko_size"
printf '%-8s %7d %9.3f %10.1f %12d  PostScript\n' paps "$paps_pages" "$paps_time" \
    "$(calc "$paps_pages / $paps_time")" "$paps_size"
printf 'lumeko/paps: %.2fx pages per second, %.2f of the output size\n' \
    "$(calc "($lumeko_pages / $lumeko_time) / ($paps_pages / $paps_time)")" \
    "$(calc "$lumeko_size / $paps_size")"
