#!/bin/sh
# Builds the encoding-detection corpus: real Japanese files in UTF-8, UTF-8 with a byte-order
# mark, Shift-JIS (CP932), EUC-JP and ISO-2022-JP, one folder per encoding. The files are the
# Japanese manual pages (manpages-ja, as installed: roff source) and the Debian FAQ in Japanese
# (debian-faq-ja) cut into pieces, so that short and long, markup and prose are all there.
#
# usage: bench/make-detect-corpus.sh [OUTPUT-DIR [PAGES]]
#   OUTPUT-DIR  default bench/corpus/detect beside this script
#   PAGES       how many manual pages (every n-th of them), default 400
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/corpus/detect}
want=${2:-400}
pages=${LUMEKO_MANPAGES_JA:-/usr/share/man/ja}
faq=/usr/share/doc/debian/FAQ/debian-faq.ja.txt.gz

rm -rf "$out"
mkdir -p "$out/utf-8" "$out/utf-8-bom" "$out/shift-jis" "$out/euc-jp" "$out/iso-2022-jp"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-detect.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM

n=0
find "$pages" -type f -name '*.gz' | LC_ALL=C sort > "$tmp/list"
total=$(wc -l < "$tmp/list")
step=$((total / want)); [ "$step" -ge 1 ] || step=1
i=0
while IFS= read -r page; do
    i=$((i + 1))
    [ $((i % step)) -eq 0 ] || continue
    n=$((n + 1))
    zcat -- "$page" > "$tmp/$n.txt" 2>/dev/null || continue
done < "$tmp/list"
if [ -f "$faq" ]; then
    zcat "$faq" > "$tmp/faq.txt"
    split -n l/40 -d -a 2 "$tmp/faq.txt" "$tmp/faq-"
    for piece in "$tmp"/faq-*; do mv "$piece" "$piece.txt"; done
    mv "$tmp/faq.txt" "$tmp/faq-whole.txt"
fi
for f in "$tmp"/*.txt; do
    name=$(basename "$f")
    # Only files that are valid UTF-8 to begin with.
    iconv -f UTF-8 -t UTF-8 "$f" > /dev/null 2>&1 || continue
    cp "$f" "$out/utf-8/$name"
    { printf '\357\273\277'; cat "$f"; } > "$out/utf-8-bom/$name"
    iconv -c -f UTF-8 -t CP932 "$f" > "$out/shift-jis/$name" 2>/dev/null || true
    iconv -c -f UTF-8 -t EUC-JP "$f" > "$out/euc-jp/$name" 2>/dev/null || true
    iconv -c -f UTF-8 -t ISO-2022-JP "$f" > "$out/iso-2022-jp/$name" 2>/dev/null || true
done
echo "make-detect-corpus: $(ls "$out/utf-8" | wc -l) files per encoding in $out"
