#!/usr/bin/env bash
# Writes store_fuzz's seed corpus into DIR: each INI file of fuzz/store-seeds/ behind the flags
# byte and its 16-bit length, over the full store (flags 0) and over no database (flags 1),
# and a few inputs that write values of the wrong type over the stored ones.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: make-store-seeds.sh DIR}
mkdir -p "$dir"
n=0
seed() {  # flags ini-file [records...]
    local flags=$1 ini=$2 size
    shift 2
    size=$(wc -c < "$ini")
    n=$((n + 1))
    {
        printf "\\x$(printf %02x "$flags")\\x$(printf %02x $((size % 256)))\\x$(printf %02x $((size / 256)))"
        cat "$ini"
        for record in "$@"; do printf "$record"; done
    } > "$dir/seed-$n"
}
for f in "$top"/fuzz/store-seeds/*.ini; do
    seed 0 "$f"
    seed 1 "$f"
    seed 2 "$f"
done
empty=$(mktemp)
trap 'rm -f "$empty"' EXIT
# [what][value][length][bytes]: a dword where text was, binary, text without its NUL, a long value.
seed 0 "$empty" '\x00\x05\x02ab' '\x01\x09\x01\xff' '\x02\x11\x04abcd' '\x06\x20\xff'"$(head -c 255 /dev/zero | tr '\0' 'x')"
seed 4 "$empty" '\x04\x03\x03Abc' '\x05\x07\x05STYLE' '\x1b\x02\x00'
echo "make-store-seeds: $n seeds in $dir"
