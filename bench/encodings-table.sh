#!/bin/sh
# Prints, for real files in each encoding, what detection found and whether lumeko-inspect rows
# gives the same rows as for the Shift-JIS original. The files: a Japanese manual page and the
# Japanese Debian FAQ (prose), each as Shift-JIS (the original for the comparison), UTF-8,
# UTF-8 with a byte-order mark, EUC-JP and ISO-2022-JP, and a pure ASCII file.
#
# usage: bench/encodings-table.sh [LUMEKO-INSPECT]
set -eu
inspect=${1:-build/tools/lumeko-inspect}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-enc.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM
rules="--set Kinsoku=1 --set WordWrapping=1 --set Width=60"

zcat /usr/share/man/ja/man1/ls.1.gz > "$tmp/manpage.utf8"
zcat /usr/share/doc/debian/FAQ/debian-faq.ja.txt.gz > "$tmp/prose.utf8"
printf 'plain ASCII text\nsecond line\n' > "$tmp/ascii.utf8"
printf '| file | encoding | detected | rows as the Shift-JIS original |\n|---|---|---|---|\n'
for doc in manpage prose ascii; do
    # Characters the Japanese encodings cannot all hold are left out of every variant alike.
    iconv -c -f UTF-8 -t CP932 "$tmp/$doc.utf8" | iconv -f CP932 -t UTF-8 |
        iconv -c -f UTF-8 -t ISO-2022-JP | iconv -f ISO-2022-JP -t UTF-8 > "$tmp/$doc.common"
    iconv -f UTF-8 -t CP932 "$tmp/$doc.common" > "$tmp/$doc.sjis"
    cp "$tmp/$doc.common" "$tmp/$doc.utf-8"
    { printf '\357\273\277'; cat "$tmp/$doc.common"; } > "$tmp/$doc.utf-8-bom"
    iconv -f UTF-8 -t EUC-JP "$tmp/$doc.common" > "$tmp/$doc.euc-jp"
    iconv -f UTF-8 -t ISO-2022-JP "$tmp/$doc.common" > "$tmp/$doc.iso-2022-jp"
    "$inspect" rows --encoding sjis $rules "$tmp/$doc.sjis" > "$tmp/$doc.rows"
    for enc in sjis utf-8 utf-8-bom euc-jp iso-2022-jp; do
        f="$tmp/$doc.$enc"
        found=$("$inspect" count --encoding detect "$f" | sed -n 's/^encoding //p')
        "$inspect" rows --encoding detect $rules "$f" > "$tmp/rows"
        if cmp -s "$tmp/rows" "$tmp/$doc.rows"; then same="identical ($(wc -l < "$tmp/rows") rows)"; else same=DIFFERENT; fi
        printf '| %s (%s bytes) | %s | %s | %s |\n' "$doc" "$(wc -c < "$f")" "$enc" "$found" "$same"
    done
done
