#!/bin/sh
# Why each skipped test was skipped, from the log ctest writes of its last run: ctest's summary
# marks a skipped case "(Skipped)" and keeps the reason GTEST_SKIP gave to the log.
#   scripts/skip_reasons.sh build/debug/Testing/Temporary/LastTest.log
# Prints nothing when no test was skipped or there is no log (ctest ran no test).
set -eu
[ $# -eq 1 ] || { echo "usage: scripts/skip_reasons.sh <ctest's LastTest.log>" >&2; exit 2; }
[ -f "$1" ] || exit 0
awk '
    # The block of a case: its name, its output up to "<end of output>", then what ctest made of it.
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); why = ""; reason = 0; next }
    /^<end of output>$/ { reason = 0; next }
    # GoogleTest: "FILE:LINE: Skipped", the reason, an empty line, "[  SKIPPED ] NAME". The trace
    # of a SCOPED_TRACE follows the reason: where in the test, not what it lacks.
    reason {
        if ($0 == "" || $0 ~ /^\[  SKIPPED \]/ || $0 == "Google Test trace:") reason = 0
        else why = why (why == "" ? "" : " ") $0
        next
    }
    /: Skipped$/ { reason = 1; next }
    /^Skip regular expression found in output/ {
        skipped[++n] = "  " name ": " (why == "" ? "(no reason given)" : why)
    }
    END {
        if (n == 0) exit
        print n == 1 ? "1 test was skipped:" : n " tests were skipped:"
        for (i = 1; i <= n; ++i) print skipped[i]
    }' "$1"
