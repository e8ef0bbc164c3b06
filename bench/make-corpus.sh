#!/bin/sh
# Builds the row-assembly benchmark corpus: real Japanese text in Shift-JIS (CP932), taken from
# the Japanese manual pages (Debian package manpages-ja), stripped of roff markup and repeated
# to the requested size. With --ascii: the English manual pages of section 1 instead, as
# ASCII (characters outside it dropped), for the peers that know single-byte text only.
#
# usage: bench/make-corpus.sh [--ascii] [OUTPUT [MEGABYTES]]
#   OUTPUT     default bench/corpus/ja-sjis.txt beside this script (en-ascii.txt with --ascii)
#   MEGABYTES  at least this many MiB, default 50 (16 with --ascii)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --ascii ]; then
    shift
    out=${1:-$here/corpus/en-ascii.txt}
    megabytes=${2:-16}
    pages=${LUMEKO_MANPAGES_EN:-/usr/share/man/man1}
    encoding=ASCII
    package=manpages
else
    out=${1:-$here/corpus/ja-sjis.txt}
    megabytes=${2:-50}
    pages=${LUMEKO_MANPAGES_JA:-/usr/share/man/ja}
    encoding=CP932
    package=manpages-ja
fi

case $megabytes in
'' | *[!0-9]*) echo "make-corpus: MEGABYTES must be a whole number: $megabytes" >&2; exit 2 ;;
esac
if [ ! -d "$pages" ]; then
    echo "make-corpus: no manual pages in $pages (install $package)" >&2
    exit 1
fi

mkdir -p "$(dirname "$out")"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-corpus.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM

# One pass over the pages: requests dropped (the text arguments of the font and heading macros
# kept), escapes replaced by what they print, then UTF-8 to CP932 or ASCII (characters the
# encoding lacks are dropped). The pages are taken in a fixed order so that the corpus is the
# same every time.
find "$pages" -type f -name '*.gz' | LC_ALL=C sort | while IFS= read -r page; do
    zcat -- "$page" 2>/dev/null || true
done | perl -CSD -ne '
    next if /^[.\x27]\s*\\"/;                       # comment lines
    if (/^[.\x27]\s*(\S+)\s*(.*)$/) {               # a request or macro line
        my ($name, $args) = ($1, $2);
        next unless $name =~ /^(SH|SS|B|I|BR|RB|IR|RI|BI|IB|SM|SB)$/;
        $args =~ s/"//g;
        $_ = "$args\n";
    }
    s/\\".*$//;                                     # trailing comments
    s/\\f(\[[^\]]*\]|\(..|.)//g;                    # font changes
    s/\\s[-+]?\d+//g;                               # size changes
    s/\\\*(\[[^\]]*\]|\(..|.)//g;                   # strings
    s/\\\(em|\\\(en/-/g;
    s/\\\((lq|rq|dq)/"/g;
    s/\\\(..//g;                                    # other special characters
    s/\\\[[^\]]*\]//g;
    s/\\[-e]/ $& eq "\\e" ? "\\" : "-" /ge;
    s/\\[&|^,\/:%c]//g;                             # zero-width escapes
    s/\\ / /g;
    s/\\(.)/$1/g;                                   # anything else: the character itself
    s/[\x00-\x08\x0b\x0d-\x1f\x7f]//g;                # control bytes (an end-of-file mark
    print;                                          # would end the text early)
' | iconv -c -f UTF-8 -t "$encoding" > "$tmp/once.txt"

once=$(wc -c < "$tmp/once.txt")
if [ "$once" -eq 0 ]; then
    echo "make-corpus: the manual pages gave no text" >&2
    exit 1
fi

want=$((megabytes * 1024 * 1024))
: > "$tmp/corpus.txt"
size=0
while [ "$size" -lt "$want" ]; do
    cat "$tmp/once.txt" >> "$tmp/corpus.txt"
    size=$((size + once))
done
mv "$tmp/corpus.txt" "$out"
echo "make-corpus: $out: $size bytes ($once bytes of text, repeated)"
