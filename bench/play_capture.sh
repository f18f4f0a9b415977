#!/bin/sh
# What the real game's output wrote while a player plays: the game on a private Xvfb display with
# SDL's disk audio driver, keys sent with xdotool, and sox's figures of the capture.
#   bench/play_capture.sh <vumi> <run folder> [capture file]
# The play: the start-up screen skipped, a new run (the first title command) at the first stage,
# Z held, X, C four times, and a while of shooting; then the game is ended. The capture is the
# output's 44.1 kHz stereo 32-bit floats; printed are sox's stats of it and how many samples reach
# 0.95 of full scale and full scale. CAPTURE_SHOTS names a folder that gets the display with xwd
# at each step (1.xwd, 2.xwd, ...), to see that the play went as meant. CAPTURE_DISPLAY=N starts
# the Xvfb on :N. CAPTURE_CONFIG holds more lines for the game's Config.inf (say "BGM=2" for the
# Ogg music, "SOUND=0" for the music alone); CAPTURE_SECONDS is how long the shooting goes on after
# the last C (20). Needs Xvfb, xdotool and sox (scripts/setup.sh --dev).
set -eu
[ $# -ge 2 ] || { echo "usage: bench/play_capture.sh <vumi> <run folder> [capture file]" >&2; exit 2; }
here=$(dirname "$(realpath "$0")")
# shellcheck source=scripts/need_tools.sh
. "$here/../scripts/need_tools.sh"
need_tools Xvfb xdotool sox python3 ${CAPTURE_SHOTS:+xwd}
game=$(realpath "$1")
folder=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/play-capture-XXXXXX")
out=${3:-$work/audio.raw}
xvfb_pid=
game_pid=
cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# shellcheck source=bench/xvfb.sh
. "$here/xvfb.sh"
mkdir -p "$work/xdg"
chmod 700 "$work/xdg"
game_folder "$folder" "$work/run"
printf 'SCREENMODE=0\n%s\n' "${CAPTURE_CONFIG:-}" > "$work/run/Config.inf"

display_number CAPTURE_DISPLAY "${CAPTURE_DISPLAY:-}"
start_xvfb "$work" 1280x1024x24 "$number"

(cd "$work/run" && DISPLAY=$display XDG_RUNTIME_DIR="$work/xdg" SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$out" exec "$game" > "$work/game.log" 2>&1) &
game_pid=$!
window=
tries=0
while [ -z "$window" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ] || ! kill -0 "$game_pid" 2>/dev/null; then
        echo "the game's window did not come up" >&2
        cat "$work/game.log" >&2
        exit 1
    fi
    sleep 0.1
    window=$(DISPLAY=$display xdotool search --onlyvisible --name '^ZORVEK/MALTHEN$' 2>/dev/null | head -n 1 || true)
done
shot=0
step() {  # seconds to wait, then xdotool's command for the window
    sleep "$1"
    shift
    DISPLAY=$display xdotool windowfocus --sync "$window" "$@"
    if [ -n "${CAPTURE_SHOTS:-}" ]; then
        shot=$((shot + 1))
        mkdir -p "$CAPTURE_SHOTS"
        xwd -root -silent -display "$display" > "$CAPTURE_SHOTS/$shot.xwd" 2>/dev/null || true
    fi
}
step 3 key z        # the start-up screen
step 3 key z        # "% /bin/sh Login": a new run at the first stage
step 8 keydown z    # through the stage's start, shooting
step 16 key x      # the stage has begun by now
for i in 1 2 3 4; do step 2 key c; done
step "${CAPTURE_SECONDS:-20}" keyup z
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=
game_said "$work/game.log"
sox -t f32 -r 44100 -c 2 "$out" -n stats 2>&1
python3 - "$out" <<'PY'
import array, sys
samples = array.array("f", open(sys.argv[1], "rb").read())
print("samples %d" % len(samples))
print("at or above 0.95 of full scale %d" % sum(1 for s in samples if abs(s) >= 0.95))
print("at or above full scale %d" % sum(1 for s in samples if abs(s) >= 1.0))
PY
