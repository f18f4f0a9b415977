#!/bin/sh
# Frame hashes of whole runs, windowed and full screen, to show that a change leaves every
# picture as it was: run it with the old and the new vumi-run and compare the two outputs.
#   bench/frame_hashes.sh build/release/vumi-run build/release/run > build/after.txt
# The attract loop (ATTRACT_FRAMES, 12000) and the automatic pilot from the title (PILOT_FRAMES,
# 40000), then each stage index from --start-stage with the automatic pilot (STAGE_FRAMES each).
# 14 runs, one after another on one core: about 70 seconds with a Release runner on an idle
# machine, a few minutes beside other work; each is said on standard error as it begins.
# Each run plays in a game folder of its own, whose Config.inf picks the screen mode: a copy
# of the game folder, which a runner of any age plays alike. A run that fails fails the script.
set -eu
[ $# -ge 2 ] || { echo "usage: bench/frame_hashes.sh <vumi-run> <run folder> > hashes.txt" >&2; exit 2; }
runner=$(realpath "$1")
game=$(realpath "$2")
attract=${ATTRACT_FRAMES:-12000}
pilot=${PILOT_FRAMES:-40000}
stages=${STAGE_FRAMES:-16000}
work=$(mktemp -d "${TMPDIR:-/tmp}/frame-hashes-XXXXXX")
trap 'rm -rf "$work"' EXIT

run() {  # screen-mode label args...
    mode=$1 label=$2
    shift 2
    dir="$work/$label-$mode"
    echo "frame_hashes.sh: $label, screen mode $mode" >&2
    mkdir -p "$dir/bmp"
    for d in rop se bgm; do ln -s "$game/$d" "$dir/$d"; done
    for f in "$game"/bmp/*; do ln -s "$f" "$dir/bmp/"; done
    cp -r "$game/data" "$dir/data"
    printf 'SCREENMODE=%s\n' "$mode" > "$dir/Config.inf"
    # Into a file first: through a pipe the runner's status would be lost.
    status=0
    (cd "$dir" && "$runner" "$@") > "$dir.out" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "frame_hashes.sh: the $label run, screen mode $mode, failed with status $status" >&2
        exit 1
    fi
    sed "s/^/$label screen=$mode /" "$dir.out"
}

for mode in 0 1; do
    run "$mode" attract --frames "$attract" --hash-every 100
    run "$mode" autopilot --frames "$pilot" --hash-every 100 --autopilot --stats
    for n in 1 2 3 4 6; do
        run "$mode" "stage$n" --frames "$stages" --hash-every 100 --autopilot --start-stage "$n"
    done
done
