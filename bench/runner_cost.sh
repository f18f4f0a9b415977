#!/bin/sh
# What a whole run of the runner costs, beside another build of it: the 40,000-frame autopilot of
# each runner in turn, in one game folder copied for the purpose (an older runner writes in the
# folder it plays), pinned to one core; the fastest of REPEATS for each.
#   bench/runner_cost.sh OLD-RUNNER NEW-RUNNER build/release/run [CORE] [REPEATS]
# Prints, for each runner, the wall seconds of the whole process (start-up and clean-up too) and
# the frames per second its --timing reports. Each run is said on standard error as it begins.
set -eu
[ $# -ge 3 ] || { echo "usage: bench/runner_cost.sh OLD-RUNNER NEW-RUNNER <run folder> [CORE] [REPEATS]" >&2; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
game=$(realpath "$3")
core=${4:-2}
repeats=${5:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/runner-cost-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/game"
for d in bmp rop se bgm; do ln -s "$game/$d" "$work/game/$d"; done
cp -r "$game/data" "$work/game/data"

once() {  # runner: prints "seconds fps"
    cp "$game/data/score.dat" "$work/game/data/score.dat"
    rm -f "$work/game/Config.inf"
    start=$(date +%s.%N)
    fps=$(cd "$work/game" && taskset -c "$core" "$1" --frames 40000 --autopilot --timing 2>/dev/null |
        sed -n 's/^timing .* fps \([0-9.]*\) .*/\1/p')
    end=$(date +%s.%N)
    echo "$start $end $fps" | awk '{ printf "%.3f %s\n", $2 - $1, $3 }'
}

best_old="" best_new=""
i=0
while [ "$i" -lt "$repeats" ]; do
    for which in old new; do
        runner=$old
        [ "$which" = new ] && runner=$new
        echo "runner_cost.sh: round $((i + 1)) of $repeats, the $which runner" >&2
        line=$(once "$runner")
        eval "best=\$best_$which"
        if [ -z "$best" ] || awk -v a="$line" -v b="$best" 'BEGIN { split(a, x, " "); split(b, y, " "); exit !(x[1] < y[1]) }'; then
            eval "best_$which=\"\$line\""
        fi
    done
    i=$((i + 1))
done
echo "old $best_old"
echo "new $best_new"
