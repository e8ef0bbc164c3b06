#!/usr/bin/env bash
# How many inputs per second each fuzz target runs, by one worker alone and by WORKERS workers
# at once (each its own process over the same growing corpus, as `-jobs=N -workers=N` runs
# them), and what a 30-minute run of that many workers would pass at that rate. Each rate is
# given twice: per second of wall time, which the machine's other load lowers (its load average
# is printed first), and per second of CPU time the workers got, which holds roughly on a busy
# machine. The rate falls as the corpus grows towards its longest inputs, so a longer
# SECONDS_EACH tells more. The targets run with their own defaults (-max_len among them).
#
# usage: bench/fuzz-rate.sh [TARGET...]   (default: engine_fuzz utf8_fuzz store_fuzz;
#        BUILD_DIR the fuzz build, default build-fuzz (scripts/fuzz.sh makes it); SECONDS_EACH
#        the time of each measurement, default 60; WORKERS default 8)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$top/build-fuzz}
seconds=${SECONDS_EACH:-60}
workers=${WORKERS:-8}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(engine_fuzz utf8_fuzz store_fuzz)
work=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-fuzz-rate.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
echo "fuzz-rate: load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, ${seconds} s each"

# Runs N workers of TARGET for the time over a fresh copy of its seeds; prints the inputs run
# by all of them per worker and second of wall time, and per second of CPU time.
Run() {
  local target=$1 n=$2 seeds corpus i total=0 cpu=0
  case $target in
    store_fuzz) seeds=$work/store-seeds; [ -d "$seeds" ] || bash "$top/fuzz/make-store-seeds.sh" "$seeds" >/dev/null ;;
    *) seeds=$work/seeds; [ -d "$seeds" ] || bash "$top/fuzz/make-seeds.sh" "$seeds" >/dev/null ;;
  esac
  corpus=$work/corpus-$target-$n
  rm -rf "$corpus"
  cp -r "$seeds" "$corpus"
  for i in $(seq 1 "$n"); do
    /usr/bin/time -f '%U %S' -o "$work/$target-$n-$i.time" \
      "$BUILD_DIR/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=30 \
      -rss_limit_mb=2048 -artifact_prefix="$work/$target-" "$corpus" >"$work/$target-$n-$i.log" 2>&1 &
  done
  wait
  for i in $(seq 1 "$n"); do
    local units
    units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target-$n-$i.log")
    [ -n "$units" ] || { echo "fuzz-rate: $target stopped early:" >&2; tail -n 20 "$work/$target-$n-$i.log" >&2; exit 1; }
    total=$((total + units))
    cpu=$(awk -v c="$cpu" '{ printf "%.2f", c + $1 + $2 }' "$work/$target-$n-$i.time")
  done
  echo "$((total / n / seconds)) $(awk -v t="$total" -v c="$cpu" 'BEGIN { printf "%d", t / c }')"
}

for target in "${targets[@]}"; do
  [ -x "$BUILD_DIR/fuzz/$target" ] || { echo "fuzz-rate: no $BUILD_DIR/fuzz/$target (run scripts/fuzz.sh)" >&2; exit 1; }
  read -r single singleCpu < <(Run "$target" 1)
  read -r parallel parallelCpu < <(Run "$target" "$workers")
  Millions() { awk -v r="$1" -v w="$workers" 'BEGIN { printf "%.1f M", r * w * 1800 / 1e6 }'; }
  printf '%-11s alone %5d/s (%5d per CPU-s); %d at once %5d/s/worker (%5d per CPU-s); 30 min on %d: %s (%s with a core each)\n' \
    "$target" "$single" "$singleCpu" "$workers" "$parallel" "$parallelCpu" "$workers" \
    "$(Millions "$parallel")" "$(Millions "$parallelCpu")"
done
