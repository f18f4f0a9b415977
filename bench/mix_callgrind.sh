#!/bin/sh
# Instructions of the audio thread per 1024-frame callback of the mixer, under callgrind, while
# bench/mix_load.cpp plays a load: VOICES looping effects over MUSIC (an Ogg or MIDI file, or -).
#   bench/mix_callgrind.sh BUILD RUNFOLDER VOICES MUSIC [SECONDS]
#   bench/mix_callgrind.sh build/bench build/bench/run 92 build/bench/run/bgm/NetworkRoot.ogg
# The load is the target mix_load of BUILD, a Release tree with the benchmarks (-DVUMI_BENCH=ON),
# built there first: so an older commit's tree, in a worktree of its own, gives the figures to
# set beside it, its load linked as its own platform library needs. The output is SDL's
# disk driver's. Once the load is ready (a MIDI piece sounds) and 3 seconds more have played,
# callgrind's counts are zeroed, and SECONDS (10) later dumped; the figure is the inclusive count
# of SDL_mixer's callback (the libSDL2_mixer function that SDL's audio thread calls) over its calls.
# Needs valgrind (scripts/setup.sh --dev installs it).
set -eu
[ $# -ge 4 ] || { echo "usage: bench/mix_callgrind.sh BUILD RUNFOLDER VOICES MUSIC [SECONDS, 10]" >&2; exit 2; }
here=$(dirname "$(realpath "$0")")
# shellcheck source=scripts/need_tools.sh
. "$here/../scripts/need_tools.sh"
need_tools cmake valgrind callgrind_control callgrind_annotate
build=$(realpath "$1")
folder=$(realpath "$2")
voices=$3
music=$4
seconds=${5:-10}
case $music in -) ;; *) music=$(realpath "$music") ;; esac
work=$(mktemp -d "${TMPDIR:-/tmp}/mix-callgrind-XXXXXX")
pid=
cleanup() {
    if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

echo "building mix_load in $build" >&2
cmake --build "$build" --target mix_load > "$work/build.log" 2>&1 || {
    cat "$work/build.log" >&2
    echo "no mix_load in $build: give a tree configured with -DVUMI_BENCH=ON" >&2
    exit 1
}

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" SDL_DISKAUDIODELAY=10 \
    valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$work/cg.%p" \
    "$build/bench/mix_load" "$folder/se" "$voices" "$music" 3600 > "$work/load.out" 2> "$work/valgrind.log" &
pid=$!
until grep -q ready "$work/load.out"; do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the load ended before it was ready:" >&2
        cat "$work/valgrind.log" >&2
        exit 1
    fi
    sleep 1
done
sleep 3
callgrind_control -z "$pid" > /dev/null 2>&1
sleep "$seconds"
callgrind_control -d "$pid" > /dev/null 2>&1
kill -KILL "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
# The dump's file of each thread: the audio thread's has SDL_mixer's callback, called from SDL.
for f in "$work"/cg.*.1-*; do
    callgrind_annotate --inclusive=yes --tree=caller "$f" 2>/dev/null | awk '
        /^ *[0-9,]+ .* < .*\([0-9]+x\) \[.*libSDL2-2/ { caller = $0 }
        /^ *[0-9,]+ .* \* .*libSDL2_mixer/ && caller != "" {
            n = caller; sub(/.*\(/, "", n); sub(/x\).*/, "", n)
            total = $1; gsub(",", "", total)
            printf "%d callbacks, %d instructions each\n", n, total / n
            exit
        }
        { if ($0 !~ / < /) caller = "" }'
done
