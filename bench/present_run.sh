#!/bin/sh
# Frame pacing of the real game: runs it on a private Xvfb display for a while (the attract loop,
# no input) with bench/present_times.c preloaded, then prints bench/present_intervals.py's figures.
#   bench/present_run.sh <vumi> <run folder> <screen mode 0|1> [seconds, 60]
#   SDL_RENDER_DRIVER=software bench/present_run.sh build/release/vumi build/release/run 1 60
# The game plays in a private copy of the run folder with its own Config.inf (SCREENMODE=0
# windowed, 1 full screen), its own runtime folder (so that its instance lock meets no other
# run's) and SDL's disk audio driver writing to a temporary file. Everything else in the
# environment (SDL_RENDER_DRIVER, SDL_HINT_*, LP_NUM_THREADS, ...) reaches the game as it is.
# PRESENT_DISPLAY=N starts the Xvfb on display :N (a caller that keeps its own numbers apart, say);
# without it the server picks a free number itself.
# XVFB_SCREEN sets the display's size (1280x1024x24); PRESENT_LOG keeps the raw log at that path;
# VUMI_WRAP is put before the game's command (e.g. "taskset -c 4"); PRESENT_SHOTS names a folder
# that gets the whole display with xwd every PRESENT_SHOT_GAP seconds (1; 1.xwd, 2.xwd, ...), to
# compare pictures: the same frame shot from two builds must be the same file.
# The shim is built next to this script's temporary files with the machine's C compiler.
set -eu
[ $# -ge 3 ] || { echo "usage: bench/present_run.sh <vumi> <run folder> <screen mode 0|1> [seconds, 60]" >&2; exit 2; }
here=$(dirname "$(realpath "$0")")
# shellcheck source=scripts/need_tools.sh
. "$here/../scripts/need_tools.sh"
need_tools "${CC:-cc}" Xvfb python3 ${PRESENT_SHOTS:+xwd}
game=$(realpath "$1")
folder=$(realpath "$2")
mode=$3
seconds=${4:-60}
work=$(mktemp -d "${TMPDIR:-/tmp}/present-run-XXXXXX")
xvfb_pid=
shots_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

${CC:-cc} -shared -fPIC -O2 -o "$work/present_times.so" "$here/present_times.c" -ldl -lpthread

# shellcheck source=bench/xvfb.sh
. "$here/xvfb.sh"
mkdir -p "$work/xdg"
chmod 700 "$work/xdg"
game_folder "$folder" "$work/run"
printf 'SCREENMODE=%s\n' "$mode" > "$work/run/Config.inf"

display_number PRESENT_DISPLAY "${PRESENT_DISPLAY:-}"
start_xvfb "$work" "${XVFB_SCREEN:-1280x1024x24}" "$number"

echo "load before: $(uptime | sed 's/.*load average: //')"
if [ -n "${PRESENT_SHOTS:-}" ]; then
    mkdir -p "$PRESENT_SHOTS"
    (i=1; end=$(($(date +%s) + seconds - 1)); while [ "$(date +%s)" -lt "$end" ]; do
        sleep "${PRESENT_SHOT_GAP:-1}"
        xwd -root -silent -display "$display" > "$PRESENT_SHOTS/$i.xwd" 2>/dev/null || true
        i=$((i + 1))
    done) &
    shots_pid=$!
fi
(cd "$work/run" &&
    DISPLAY=$display XDG_RUNTIME_DIR="$work/xdg" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" \
        PRESENT_TIMES_LOG="$work/times.txt" LD_PRELOAD="$work/present_times.so" \
        timeout -s TERM "$seconds" ${VUMI_WRAP:-} "$game" > "$work/game.log" 2>&1) || true
echo "load after: $(uptime | sed 's/.*load average: //')"
if [ -n "$shots_pid" ]; then wait "$shots_pid"; fi
if [ -n "${PRESENT_LOG:-}" ]; then cp "$work/times.txt" "$PRESENT_LOG"; fi
game_said "$work/game.log"
python3 "$here/present_intervals.py" "$work/times.txt"
