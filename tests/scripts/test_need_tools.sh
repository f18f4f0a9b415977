#!/bin/sh
# The scripts that call tools beyond the system's own, started where none of those tools is on the
# PATH: each ends at once with status 1 and one line naming what is missing and the set-up that
# installs it, before it has made anything.
#   tests/scripts/test_need_tools.sh <source dir>
set -u
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/tmp"
for tool in sh bash realpath dirname mktemp cat rm mkdir chmod; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
failed=0
check() {  # script, what its line must name, arguments...
    script=$1 names=$2
    shift 2
    status=0
    (cd "$source" && PATH="$work/bin" TMPDIR="$work/tmp" "$script" "$@") > "$work/out" 2> "$work/err" || status=$?
    line=$(cat "$work/err")
    problem=
    if [ "$status" -ne 1 ]; then problem="status $status, not 1"
    elif [ "$(wc -l < "$work/err")" -ne 1 ]; then problem="not one line"
    elif [ -n "$(ls -A "$work/tmp")" ]; then problem="it made $(ls -A "$work/tmp") first"
    else
        case "$line" in *"scripts/setup.sh --dev"*) ;; *) problem="no set-up named" ;; esac
        for name in $names; do
            case "$line" in *"$name"*) ;; *) problem="$name not named" ;; esac
        done
    fi
    if [ -n "$problem" ]; then
        echo "$script: $problem; it said:" >&2
        cat "$work/err" >&2
        failed=1
    fi
    rm -rf "${work:?}/tmp/"*
}
check bench/mix_callgrind.sh "cmake valgrind callgrind_annotate" build/bench build/bench/run 92 -
check bench/play_capture.sh "Xvfb xdotool sox python3" build/release/vumi build/release/run
check bench/end_with_box.sh "Xvfb xdotool xwininfo" build/release/vumi build/release/run
check bench/present_run.sh "Xvfb python3" build/release/vumi build/release/run 0
check bench/play_start.sh "Xvfb"
check scripts/compare_data_builds.sh "cmake ninja clang"
exit "$failed"
