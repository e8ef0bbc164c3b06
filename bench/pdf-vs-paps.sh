#!/usr/bin/env bash
# Prints the first MiB of the Japanese corpus (and then 16 MiB) to PDF with lumeko-inspect and,
# side by side in the same run, with paps (UTF-8 input, the same font IPAMincho at about the
# same size and lines per page), and shows for each: pages per second, CPU time per page,
# output bytes per MiB of input and the peak memory. paps writes PostScript, Lumeko PDF; each
# size is that of the file the tool writes.
#
# usage: bench/pdf-vs-paps.sh [CORPUS]   (BUILD_DIR selects the build, default build; SIZES the
#        MiB sizes, default "1 16"; RUNS the runs of each, best taken, default 3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$top/build}
corpus=${1:-$here/corpus/ja-sjis.txt}
inspect=$BUILD_DIR/tools/lumeko-inspect
runs=${RUNS:-3}
sizes=${SIZES:-1 16}

[ -f "$corpus" ] || { echo "pdf-vs-paps: no corpus at $corpus (run bench/make-corpus.sh)" >&2; exit 1; }
[ -x "$inspect" ] || { echo "pdf-vs-paps: no $inspect (build first)" >&2; exit 1; }
command -v paps >/dev/null || { echo "pdf-vs-paps: paps is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "pdf-vs-paps: /usr/bin/time is not installed (package time)" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-pdf-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM

# Lumeko's defaults: 80 cells and 60 rows per page, 10 mm margins, "ＭＳ 明朝" (IPAMincho)
# 13 pixels at 96 dpi, that is 10 points; 84 dots per row at 600 dpi is 7.14 lines per inch.
# paps gets the same font, pitch and text block: left and top 10 mm (28 pt), the block 403 pt
# wide (80 half-width cells of 5 pt) and 605 pt high (60 rows of 10.08 pt).
paps_args=(--font="IPAMincho 10" --lpi=7.142857 --left-margin=28 --top-margin=28
           --right-margin=164 --bottom-margin=209 --paper=a4)

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

# Runs a command `runs` times under /usr/bin/time; prints the best run's "wall cpu maxrssKB".
measure() {
    local best="" line
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -f "%e %U %S %M" -o "$tmp/time" "$@" 2>/dev/null
        line=$(awk '{ printf "%s %.3f %s\n", $1, $2 + $3, $4 }' "$tmp/time")
        if [ -z "$best" ] || awk -v a="$line" -v b="$best" 'BEGIN { split(a, x); split(b, y); exit !(x[2] < y[2]) }'; then
            best=$line
        fi
    done
    echo "$best"
}

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
printf '%-7s %-8s %6s %8s %8s %9s %12s %13s %9s\n' input tool pages wall-s cpu-s pages/s "cpu ms/page" "bytes per MiB" "peak MB"
for mib in $sizes; do
    # The first MIB MiB, cut at a line end so that no character is split.
    head -c $((mib * 1048576)) "$corpus" | sed '$d' > "$tmp/sjis.txt"
    iconv -f CP932 -t UTF-8 "$tmp/sjis.txt" > "$tmp/utf8.txt"
    input_size=$(stat -c %s "$tmp/sjis.txt")

    read -r l_wall l_cpu l_rss < <(measure "$inspect" pdf "$tmp/sjis.txt" "$tmp/lumeko.pdf")
    read -r p_wall p_cpu p_rss < <(measure sh -c 'paps "$@" > "$0"' "$tmp/paps.ps" "${paps_args[@]}" "$tmp/utf8.txt")
    l_pages=$(pdfinfo "$tmp/lumeko.pdf" | awk '/^Pages:/ {print $2}')
    p_pages=$(grep -c '^%%Page:' "$tmp/paps.ps" || true)
    l_size=$(stat -c %s "$tmp/lumeko.pdf")
    p_size=$(stat -c %s "$tmp/paps.ps")
    for tool in lumeko paps; do
        if [ $tool = lumeko ]; then pages=$l_pages wall=$l_wall cpu=$l_cpu rss=$l_rss size=$l_size
        else pages=$p_pages wall=$p_wall cpu=$p_cpu rss=$p_rss size=$p_size; fi
        printf '%-7s %-8s %6d %8.3f %8.3f %9.1f %12.3f %13.0f %9.1f\n' "${mib}MiB" $tool "$pages" "$wall" "$cpu" \
            "$(calc "$pages / $wall")" "$(calc "$cpu * 1000 / $pages")" \
            "$(calc "$size * 1048576 / $input_size")" "$(calc "$rss / 1024")"
    done
    printf '%-7s lumeko/paps: %.2fx pages per second, %.2fx CPU per page, %.2f of the output size\n' "${mib}MiB" \
        "$(calc "($l_pages / $l_wall) / ($p_pages / $p_wall)")" \
        "$(calc "($l_cpu / $l_pages) / ($p_cpu / $p_pages)")" "$(calc "$l_size / $p_size")"
    rm -f "$tmp/lumeko.pdf" "$tmp/paps.ps"
done
echo "(best of $runs runs each; $(basename "$corpus"); pages/s from wall time, CPU = user + system)"
