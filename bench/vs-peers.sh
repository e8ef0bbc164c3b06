#!/usr/bin/env bash
# Prints the first MiB of the Japanese corpus (and then 16 MiB) to PDF with `lumeko /q` (no
# display, the built-in PDF printer, a configuration folder of its own) and, side by side in
# the same run, with the peers a user would pick: paps and cups-filters' texttopdf (both from
# UTF-8, in the same font IPAMincho at about the same size and lines per page). Then the same
# sizes of the ASCII corpus with these three and enscript, which knows single-byte text only.
# For each: pages, pages per second, CPU time per page, output bytes per MiB of input and the
# peak memory, and Lumeko's CPU against each peer's, for the same input and per page. paps
# and enscript write PostScript, Lumeko and texttopdf PDF; each size is that of the file the
# tool writes.
#
# usage: bench/vs-peers.sh [CORPUS [ASCII-CORPUS]]
#        CORPUS default bench/corpus/ja-sjis.txt, ASCII-CORPUS bench/corpus/en-ascii.txt (made
#        by bench/make-corpus.sh and bench/make-corpus.sh --ascii; without it that half is
#        left out). BUILD_DIR selects the build, default build; SIZES the MiB sizes, default
#        "1 16"; RUNS the runs of each, best taken, default 3. CPU times are user + system
#        and hold up on a busy machine far better than wall times (pages per second).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$top/build}
corpus=${1:-$here/corpus/ja-sjis.txt}
ascii_corpus=${2:-$here/corpus/en-ascii.txt}
lumeko=$BUILD_DIR/app/lumeko
texttopdf=${TEXTTOPDF:-/usr/lib/cups/filter/texttopdf}
ppd=${TEXTTOPDF_PPD:-/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd}
runs=${RUNS:-3}
sizes=${SIZES:-1 16}

fail() { echo "vs-peers: $*" >&2; exit 1; }
[ -f "$corpus" ] || fail "no corpus at $corpus (run bench/make-corpus.sh)"
[ -x "$lumeko" ] || fail "no $lumeko (build first)"
command -v paps >/dev/null || fail "paps is not installed"
command -v enscript >/dev/null || fail "enscript is not installed"
[ -x "$texttopdf" ] || fail "no $texttopdf (package cups-filters)"
[ -f "$ppd" ] || fail "no $ppd for texttopdf's A4 paper (package cups-filters)"
command -v pdfinfo >/dev/null || fail "pdfinfo is not installed (poppler-utils)"
[ -x /usr/bin/time ] || fail "/usr/bin/time is not installed (package time)"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-pdf-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM

# Lumeko's defaults: 80 cells and 60 rows per page, 10 mm margins, "ＭＳ 明朝" (IPAMincho)
# 13 pixels at 96 dpi, that is 10 points; 84 dots per row at 600 dpi is 7.14 lines per inch.
# The peers get the same pitch and text block on A4: left and top 10 mm (28 pt), the block
# 403 pt wide (80 half-width cells of 5 pt) and 605 pt high (60 rows of 10.08 pt).
paps_args=(--font="IPAMincho 10" --lpi=7.142857 --left-margin=28 --top-margin=28
           --right-margin=164 --bottom-margin=209 --paper=a4)
# texttopdf runs as CUPS runs a filter (job, user, title, copies, options, file) with a PPD of
# its own package for the paper; 14.4 characters per inch is the 5 pt cell. Its character sets
# name the fonts: a private one gives the double-width characters IPAMincho (IPAMincho is not
# a monospaced font to fontconfig, so texttopdf takes it for double-width text only; the single
# width keeps its own "monospace", DejaVu Sans Mono).
texttopdf_options="media=A4 cpi=14.4 lpi=7.142857 page-left=28 page-right=164 page-top=28 page-bottom=209"
mkdir -p "$tmp/cups/charsets"
printf 'charset utf8\n\n0000 04FF ltor single monospace\n3000 FFFF ltor double IPAMincho\n' \
    > "$tmp/cups/charsets/pdf.utf-8"
# enscript: Courier 5 pt wide and 10 pt high on 10.08 pt rows, no page headers, long lines
# wrapped (its default), as the others do.
enscript_args=(-q -B -M A4 -f Courier@8.333/10 -s 0.08 -L 60 --margins=28:164:28:209)

# Lumeko's style prints on the PDF printer even where the print system has a default printer.
mkdir -p "$tmp/home" "$tmp/run"
printf '[STYLE0]\nPrinterName=PDF\n' > "$tmp/home/LUMEKO.INI"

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

pdf_pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
ps_pages() { grep -c '^%%Page:' "$1" || true; }

# One tool on the current input: measures it and keeps "pages wall cpu rss size" in $tmp/$1.
run_tool() {
    local tool=$1 out wall cpu rss pages
    case $tool in
    lumeko)
        # The PDF goes into the current folder, named after the input; never over a file.
        out=$tmp/run/sjis.txt.pdf
        read -r wall cpu rss < <(cd "$tmp/run" && measure sh -c 'rm -f "$0"; exec "$@"' "$out" \
            env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LUMEKO_HOME="$tmp/home" "$lumeko" /q "$tmp/sjis.txt")
        pages=$(pdf_pages "$out") ;;
    paps)
        out=$tmp/paps.ps
        read -r wall cpu rss < <(measure sh -c 'paps "$@" > "$0"' "$out" "${paps_args[@]}" "$tmp/utf8.txt")
        pages=$(ps_pages "$out") ;;
    texttopdf)
        out=$tmp/texttopdf.pdf
        read -r wall cpu rss < <(measure env PPD="$ppd" CHARSET=utf-8 CUPS_DATADIR="$tmp/cups" \
            sh -c '"$1" 1 bench bench 1 "$2" "$3" > "$0"' "$out" "$texttopdf" "$texttopdf_options" "$tmp/utf8.txt")
        pages=$(pdf_pages "$out") ;;
    enscript)
        out=$tmp/enscript.ps
        read -r wall cpu rss < <(measure enscript "${enscript_args[@]}" -o "$out" "$tmp/utf8.txt")
        pages=$(ps_pages "$out") ;;
    esac
    echo "$pages $wall $cpu $rss $(stat -c %s "$out")" > "$tmp/$tool"
    rm -f "$out"
}

# One corpus: each size, each tool, then Lumeko against each peer.
compare() {
    local kind=$1 file=$2 tools=$3
    for mib in $sizes; do
        # The first MIB MiB, cut at a line end so that no character is split.
        head -c $((mib * 1048576)) "$file" | sed '$d' > "$tmp/sjis.txt"
        iconv -f CP932 -t UTF-8 "$tmp/sjis.txt" > "$tmp/utf8.txt"
        local input_size
        input_size=$(stat -c %s "$tmp/sjis.txt")
        for tool in $tools; do
            run_tool "$tool"
            read -r pages wall cpu rss size < "$tmp/$tool"
            printf '%-11s %-10s %6d %8.3f %8.3f %9.1f %12.3f %13.0f %9.1f\n' "$kind ${mib}MiB" "$tool" "$pages" \
                "$wall" "$cpu" "$(calc "$pages / $wall")" "$(calc "$cpu * 1000 / $pages")" \
                "$(calc "$size * 1048576 / $input_size")" "$(calc "$rss / 1024")"
        done
        read -r l_pages l_wall l_cpu _ l_size < "$tmp/lumeko"
        for tool in $tools; do
            [ "$tool" = lumeko ] && continue
            read -r pages wall cpu _ size < "$tmp/$tool"
            printf '%-11s lumeko/%s: %.2fx the CPU for the same input, %.2fx CPU per page, %.2fx pages per second, %.2f of the output size\n' \
                "$kind ${mib}MiB" "$tool" "$(calc "$l_cpu / $cpu")" "$(calc "($l_cpu / $l_pages) / ($cpu / $pages)")" \
                "$(calc "($l_pages / $l_wall) / ($pages / $wall)")" "$(calc "$l_size / $size")"
        done
    done
}

printf '%-11s %-10s %6s %8s %8s %9s %12s %13s %9s\n' input tool pages wall-s cpu-s pages/s "cpu ms/page" "bytes per MiB" "peak MB"
compare Japanese "$corpus" "lumeko paps texttopdf"
if [ -f "$ascii_corpus" ]; then
    compare ASCII "$ascii_corpus" "lumeko paps texttopdf enscript"
else
    echo "(no ASCII corpus at $ascii_corpus: run bench/make-corpus.sh --ascii for the comparison with enscript)"
fi
echo "(best of $runs runs each by CPU time; $(basename "$corpus")$([ -f "$ascii_corpus" ] && echo ", $(basename "$ascii_corpus")");"
echo " pages/s from wall time, only a guide on a busy machine; CPU = user + system)"
