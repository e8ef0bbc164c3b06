#!/bin/sh
# Builds the encoding-detection corpus from real text, one folder per encoding:
#   utf-8, utf-8-bom, shift-jis (CP932), euc-jp, iso-2022-jp: the Japanese manual pages
#     (manpages-ja, as installed: roff source) and the Debian FAQ in Japanese (debian-faq-ja)
#     cut into pieces, so that short and long, markup and prose are all there;
#   shift-jis-kana: the same Japanese text written in half-width katakana only (kana as
#     katakana, kanji left out), as old systems and data files still hold it;
#   windows-1252, iso-8859-15: the manual pages in German, French, Spanish, Italian, Dutch,
#     Portuguese, Danish, Swedish and Finnish (Windows-1252 keeps their typographic quotes
#     and dashes, ISO-8859-15 takes the pages it holds whole);
#   koi8-r: the Russian manual pages;
#   utf-16: Japanese, Russian and French pages in UTF-16 with a byte-order mark, little- and
#     big-endian.
#
# usage: bench/make-detect-corpus.sh [OUTPUT-DIR [PAGES]]
#   OUTPUT-DIR  default bench/corpus/detect beside this script
#   PAGES       how many Japanese manual pages (every n-th of them), default 400; the other
#               languages take a quarter of that each
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/corpus/detect}
want=${2:-400}
man=${LUMEKO_MANPAGES:-/usr/share/man}
faq=/usr/share/doc/debian/FAQ/debian-faq.ja.txt.gz

rm -rf "$out"
for e in utf-8 utf-8-bom shift-jis shift-jis-kana euc-jp iso-2022-jp windows-1252 iso-8859-15 \
         koi8-r utf-16; do
    mkdir -p "$out/$e"
done
tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-detect.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM

# Every n-th page of the languages given, unpacked into $tmp/$2 as UTF-8 (files that are not
# valid UTF-8 are left out).
pick() {
    langs=$1 dir=$tmp/$2 count=$3
    mkdir -p "$dir"
    for l in $langs; do [ -d "$man/$l" ] && find "$man/$l" -type f -name '*.gz'; done |
        LC_ALL=C sort > "$tmp/list"
    total=$(wc -l < "$tmp/list")
    step=$((total / count)); [ "$step" -ge 1 ] || step=1
    i=0
    while IFS= read -r page; do
        i=$((i + 1))
        [ $((i % step)) -eq 0 ] || continue
        name=$(echo "$page" | sed "s|^$man/||; s|/|_|g; s|\.gz$|.txt|")
        zcat -- "$page" > "$dir/$name" 2>/dev/null || { rm -f "$dir/$name"; continue; }
        iconv -f UTF-8 -t UTF-8 "$dir/$name" > /dev/null 2>&1 || rm -f "$dir/$name"
    done < "$tmp/list"
}

# A converted file is kept when it holds a byte above 0x7F: a page the encoding leaves as
# plain ASCII tells nothing about it.
high=$(printf '[\200-\377]')
keep() {
    LC_ALL=C grep -q "$high" "$1" 2>/dev/null || rm -f "$1"
}

pick ja ja "$want"
if [ -f "$faq" ]; then
    zcat "$faq" > "$tmp/faq.txt"
    split -n l/40 -d -a 2 "$tmp/faq.txt" "$tmp/ja/faq-"
    for piece in "$tmp"/ja/faq-*; do mv "$piece" "$piece.txt"; done
    mv "$tmp/faq.txt" "$tmp/ja/faq-whole.txt"
fi
for f in "$tmp"/ja/*.txt; do
    name=$(basename "$f")
    cp "$f" "$out/utf-8/$name"
    { printf '\357\273\277'; cat "$f"; } > "$out/utf-8-bom/$name"
    iconv -c -f UTF-8 -t CP932 "$f" > "$out/shift-jis/$name" 2>/dev/null || true
    iconv -c -f UTF-8 -t EUC-JP "$f" > "$out/euc-jp/$name" 2>/dev/null || true
    iconv -c -f UTF-8 -t ISO-2022-JP "$f" > "$out/iso-2022-jp/$name" 2>/dev/null || true
    # Half-width katakana: hiragana become katakana, voiced kana a kana and its mark, the
    # Japanese punctuation its half-width form; kanji and what has no half-width form go.
    perl -CSD -Mutf8 -pe '
        BEGIN {
            %v = split //, "ガカギキグクゲケゴコザサジシズスゼセゾソダタヂチヅツデテドトバハビヒブフベヘボホヴウ";
            %p = split //, "パハピヒプフペヘポホ";
        }
        tr/ぁ-ゖ/ァ-ヶ/;
        s/([ガ-ヴ])/exists $v{$1} ? $v{$1}."ﾞ" : exists $p{$1} ? $p{$1}."ﾟ" : $1/ge;
        tr/ヮヵヶ/ワカケ/;
        tr/ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン。「」、・/ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ｡｢｣､･/;
        tr/！-～　/!-~ /;
        s/[^\x00-\x7F\x{FF61}-\x{FF9F}]//g;
    ' "$f" | iconv -f UTF-8 -t CP932 > "$out/shift-jis-kana/$name" 2>/dev/null || rm -f "$out/shift-jis-kana/$name"
done

latin="de fr es it nl pt pt_BR da sv fi"
pick "$latin" latin $((want / 2))
n=0
for f in "$tmp"/latin/*.txt; do
    name=$(basename "$f")
    n=$((n + 1))
    # Alternate pages go to each encoding, so that both see every language.
    if [ $((n % 2)) -eq 0 ]; then
        iconv -f UTF-8 -t WINDOWS-1252 "$f" > "$out/windows-1252/$name" 2>/dev/null &&
            keep "$out/windows-1252/$name" || rm -f "$out/windows-1252/$name"
    else
        iconv -f UTF-8 -t ISO-8859-15 "$f" > "$out/iso-8859-15/$name" 2>/dev/null &&
            keep "$out/iso-8859-15/$name" || rm -f "$out/iso-8859-15/$name"
    fi
done

# The few pages that hold a letter ISO-8859-15 has and Latin-1 lacks (œ, Œ, š, ž, Š, Ž, Ÿ or
# the euro sign), whatever else they hold: the characters ISO-8859-15 lacks are left out.
for l in $latin; do [ -d "$man/$l" ] && find "$man/$l" -type f -name '*.gz'; done | LC_ALL=C sort |
    while IFS= read -r page; do
        zcat -- "$page" 2>/dev/null | grep -q '[œŒšžŠŽŸ€]' || continue
        name=$(echo "$page" | sed "s|^$man/||; s|/|_|g; s|\.gz$|.txt|")
        zcat -- "$page" | iconv -c -f UTF-8 -t ISO-8859-15 > "$out/iso-8859-15/$name" 2>/dev/null || true
    done

pick ru ru $((want / 4))
for f in "$tmp"/ru/*.txt; do
    name=$(basename "$f")
    # Dashes and quotes KOI8-R lacks are left out.
    iconv -c -f UTF-8 -t KOI8-R "$f" > "$out/koi8-r/$name" 2>/dev/null || true
    keep "$out/koi8-r/$name"
done

n=0
for f in $(ls "$tmp"/ja/*.txt | awk 'NR % 8 == 0') $(ls "$tmp"/ru/*.txt | awk 'NR % 2 == 0') \
         $(ls "$tmp"/latin/*.txt | awk 'NR % 4 == 0'); do
    n=$((n + 1))
    name=$(basename "$f")
    if [ $((n % 2)) -eq 0 ]; then
        { printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$f"; } > "$out/utf-16/le-$name"
    else
        { printf '\376\377'; iconv -f UTF-8 -t UTF-16BE "$f"; } > "$out/utf-16/be-$name"
    fi
done
for e in "$out"/*; do
    for f in "$e"/*; do [ -s "$f" ] || rm -f "$f"; done
    echo "make-detect-corpus: $(ls "$e" | wc -l) files in $e"
done
