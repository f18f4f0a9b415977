#!/bin/sh
# Instructions of the audio thread per 1024-frame callback of the mixer, under callgrind, while
# bench/mix_load.cpp plays a load: VOICES looping effects over MUSIC (an Ogg or MIDI file, or -).
#   bench/mix_callgrind.sh SOURCE BUILD RUNFOLDER VOICES MUSIC [SECONDS]
#   bench/mix_callgrind.sh . build/release build/release/run 92 build/release/run/bgm/NetworkRoot.ogg
# The load is built against the platform library of SOURCE's Release tree BUILD, so an older
# commit's tree, in a worktree of its own, gives the figures to set beside it. The output is SDL's
# disk driver's. Once the load is ready (a MIDI piece sounds) and 3 seconds more have played,
# callgrind's counts are zeroed, and SECONDS (10) later dumped; the figure is the inclusive count
# of SDL_mixer's callback (the libSDL2_mixer function that SDL's audio thread calls) over its calls.
# Needs valgrind (scripts/setup.sh --dev installs it).
set -eu
[ $# -ge 5 ] || { echo "usage: bench/mix_callgrind.sh SOURCE BUILD RUNFOLDER VOICES MUSIC [SECONDS, 10]" >&2; exit 2; }
here=$(dirname "$(realpath "$0")")
# shellcheck source=scripts/need_tools.sh
. "$here/../scripts/need_tools.sh"
need_tools "${CXX:-c++}" pkg-config valgrind callgrind_control callgrind_annotate
source=$(realpath "$1")
build=$(realpath "$2")
folder=$(realpath "$3")
voices=$4
music=$5
seconds=${6:-10}
case $music in -) ;; *) music=$(realpath "$music") ;; esac
work=$(mktemp -d "${TMPDIR:-/tmp}/mix-callgrind-XXXXXX")
pid=
cleanup() {
    if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# shellcheck disable=SC2046 # one word a flag
${CXX:-c++} -std=c++20 -O2 -I"$source" -o "$work/mix_load" "$here/mix_load.cpp" \
    "$build/platform/libplatform.a" "$build/platform/libplatform-files.a" \
    $(pkg-config --libs SDL2_mixer sdl2 fluidsynth x11 xcb zlib) -lpthread

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" SDL_DISKAUDIODELAY=10 \
    valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$work/cg.%p" \
    "$work/mix_load" "$folder/se" "$voices" "$music" 3600 > "$work/load.out" 2> "$work/valgrind.log" &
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
