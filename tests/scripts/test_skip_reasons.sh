#!/bin/sh
# scripts/skip_reasons.sh read against the log of a real ctest run: a small project whose cases
# print what GoogleTest prints for a skipped case (this one inside a SCOPED_TRACE), marked skipped
# as gtest_discover_tests marks them, beside one that passes and one that skips without a reason.
#   tests/scripts/test_skip_reasons.sh <source dir>
set -u
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/project"
cat > "$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(skips NONE)
enable_testing()
add_test(NAME Boxes.Pass COMMAND sh -c "echo '[       OK ] Boxes.Pass (0 ms)'")
add_test(NAME Locks.InAPidNamespace COMMAND sh -c
         "printf '[ RUN      ] Locks.InAPidNamespace\\nlocks.cpp:12: Skipped\\nno pid namespace here:\\nunshare is refused\\nGoogle Test trace:\\nlocks.cpp:10: a held lock\\n[  SKIPPED ] Locks.InAPidNamespace (0 ms)\\n'")
add_test(NAME Mounts.Bare COMMAND sh -c
         "printf '[ RUN      ] Mounts.Bare\\n[  SKIPPED ] Mounts.Bare (0 ms)\\n'")
set_tests_properties(Locks.InAPidNamespace Mounts.Bare PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
CMAKE
cmake -S "$work/project" -B "$work/build" -G Ninja > "$work/cmake.out" 2>&1 || { cat "$work/cmake.out" >&2; exit 1; }
ctest --test-dir "$work/build" > "$work/ctest.out" 2>&1
said=$(sh "$source/scripts/skip_reasons.sh" "$work/build/Testing/Temporary/LastTest.log")
expected='2 tests were skipped:
  Locks.InAPidNamespace: no pid namespace here: unshare is refused
  Mounts.Bare: (no reason given)'
failed=0
if [ "$said" != "$expected" ]; then
    printf 'after a run with skipped cases it said:\n%s\nnot:\n%s\n' "$said" "$expected" >&2
    failed=1
fi
# No test skipped, and no log at all: nothing said.
rm -rf "$work/build/Testing"
ctest --test-dir "$work/build" -R Boxes > "$work/ctest.out" 2>&1
for log in "$work/build/Testing/Temporary/LastTest.log" "$work/none.log"; do
    status=0
    said=$(sh "$source/scripts/skip_reasons.sh" "$log" 2>&1) || status=$?
    if [ -n "$said" ] || [ "$status" -ne 0 ]; then
        printf 'with no test skipped (%s) it ended with %s and said:\n%s\n' "$log" "$status" "$said" >&2
        failed=1
    fi
done
exit "$failed"
