#!/usr/bin/env bash
# Builds and runs the whole test suite: the normal build with every test, then the core tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then a bounded run of the
# fuzzers (scripts/fuzz.sh), then the package (scripts/package-test.sh); and checks that the
# machine's own CUPS queues are as they were. Ends with one line counting what passed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
logs=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-test.XXXXXX")
trap 'rm -rf "$logs"' EXIT

# The print system the printer tests use is their own: CTest starts and stops it around them
# (scripts/start-services.sh), so the machine's CUPS queues are never changed. The machine's
# queues as lpstat lists them (or its answer that no scheduler runs) are compared at the end.
SystemQueues() { lpstat -v 2>&1 || true; }
queuesBefore=$(SystemQueues)

# A failing test run does not stop the script: the other runs still go, the summary counts the
# failures and the script fails at the end.
status=0
BUILD_DIR=build bash scripts/build.sh -DBUILD_TESTING=ON
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300) | tee "$logs/normal.log" || status=1

BUILD_DIR=build-asan BUILD_TYPE=Debug bash scripts/build.sh -DBUILD_TESTING=ON -DLUMEKO_SANITIZE=ON \
  -DLUMEKO_WITH_QT=OFF -DLUMEKO_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" -L core --timeout 600) | tee "$logs/asan.log" || status=1

bash scripts/fuzz.sh

# The package: a user build without tests, `cpack -G DEB`, its contents and validators, and
# the installed program printing the sample (scripts/package-test.sh, into build-pkg/).
bash scripts/package-test.sh | tee "$logs/package.log" || status=1

queuesAfter=$(SystemQueues)
if [[ "$queuesAfter" != "$queuesBefore" ]]; then
  echo "suite: the machine's CUPS queues changed:" >&2
  diff <(echo "$queuesBefore") <(echo "$queuesAfter") >&2 || true
  status=1
else
  echo "suite: the machine's CUPS queues are unchanged (lpstat -v: $(head -n 1 <<<"$queuesAfter"))"
fi
if grep -q 'LumekoTest' <<<"$queuesAfter"; then
  echo "suite: note: the machine's scheduler has a queue LumekoTest that an earlier version of" \
    "this suite added; lpadmin -x LumekoTest removes it" >&2
fi

# ctest's own summary lines ("N% tests passed, F tests failed out of T"), added up; the fuzz
# targets count one each (a report would have stopped the script above).
total=0
failed=0
for log in "$logs/normal.log" "$logs/asan.log"; do
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -z "$line" ]; then
    echo "suite: no test summary in $(basename "$log" .log) run" >&2
    status=1
    continue
  fi
  total=$((total + $(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")))
  failed=$((failed + $(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")))
done
total=$((total + 2))
# The package test and the machine's queues count one each.
total=$((total + 2))
grep -q '^package-test: all checks passed' "$logs/package.log" || failed=$((failed + 1))
[[ "$queuesAfter" == "$queuesBefore" ]] || failed=$((failed + 1))
echo "suite: $((total - failed)) passed, $failed failed"
exit "$status"
