#!/usr/bin/env bash
# Installs what is missing, builds the Debug tree with sanitizers, and runs every suite.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh --test
./scripts/check_sources.sh
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVUMI_SANITIZE=ON
cmake --build build/debug
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# ctest's summary marks a skipped case "(Skipped)" alone; its reason is said after the run. The
# status is ctest's.
log=build/debug/Testing/Temporary/LastTest.log
rm -f "$log"
status=0
ctest --test-dir build/debug --output-on-failure -j2 "$@" || status=$?
./scripts/skip_reasons.sh "$log" || true
exit "$status"
