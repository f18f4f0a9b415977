#!/bin/sh
# How soon the real game ends when the session asks it to (SIGTERM) while one of its message boxes
# waits for an answer: a player who logs out with a box open waits that long. Runs the game on a
# private Xvfb display, brings a box up, sends the signal, and prints the milliseconds from the
# signal to the game's exit, the fastest of the repetitions first.
#   bench/end_with_box.sh <vumi> <run folder> [repetitions, 5]
#   bench/end_with_box.sh build/release/vumi build/release/run 5
# Two boxes: "missing data", the first box of a folder without the files the start reads,
# and "scores", the box the whole game shows when the player quits with Escape and the scores
# cannot be written (their folder takes no new file). Each run plays in a fresh
# copy, with a runtime folder of the script's own and no sound, on a private Xvfb display: on :N
# with END_DISPLAY=N, else on a free number the server picks. Needs Xvfb, xdotool and xwininfo
# (scripts/setup.sh --test or --dev installs them).
# VUMI_WRAP is put before the game's command (e.g. "taskset -c 4").
set -eu
[ $# -ge 2 ] || { echo "usage: bench/end_with_box.sh <vumi> <run folder> [repetitions, 5]" >&2; exit 2; }
here=$(dirname "$(realpath "$0")")
# shellcheck source=scripts/need_tools.sh
. "$here/../scripts/need_tools.sh"
need_tools Xvfb xdotool xwininfo
game=$(realpath "$1")
folder=$(realpath "$2")
reps=${3:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/end-with-box-XXXXXX")
xvfb_pid=
game_pid=
cleanup() {
    if [ -n "$game_pid" ]; then kill -KILL "$game_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    writable
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
mkdir -p "$work/xdg"
chmod 700 "$work/xdg"

# shellcheck source=bench/xvfb.sh
. "$here/xvfb.sh"
display_number END_DISPLAY "${END_DISPLAY:-}"
start_xvfb "$work" 1024x768x24 "$number"
DISPLAY=$display
export DISPLAY

# Whether a box of that caption is on the root: a window of that exact name without a class (the
# game's window has one), as xwininfo lists them (xdotool's search does not find the box).
box_shown() {
    xwininfo -root -children 2> /dev/null | grep -q -F "\"$1\": ()"
}

# The scores' folder as it was, so that it can go.
writable() {
    if [ -d "$work/run/data" ]; then chmod 755 "$work/run/data"; fi
}

# A fresh game folder for the box: "missing data" or "scores".
make_folder() {
    writable
    rm -rf "$work/run"
    mkdir -p "$work/run/data"
    # A file of a kind the game reads makes the folder the game's; its start reads none by this name.
    echo "not a demo the game plays" > "$work/run/data/notes.rep"
    if [ "$1" = scores ]; then
        rm -r "$work/run"
        game_folder "$folder" "$work/run"
        # The scores' folder takes no new file: read-only by its mode, and to the superuser, who
        # ignores modes, a read-only mount of it that only the game sees and that goes with it
        # (bring_up).
        chmod 555 "$work/run/data"
    fi
}

# Starts the game and waits until the box is up (a hang guard of two minutes); false when the game
# ended or the box did not come.
bring_up() {
    box=$1
    if [ "$box" = scores ] && [ "$(id -u)" = 0 ]; then
        set -- unshare -m sh -c 'mount --bind -o ro data data && exec "$@"' sh "$game"
    else
        set -- "$game"
    fi
    # shellcheck disable=SC2086 # VUMI_WRAP is words
    (cd "$work/run" && exec env XDG_RUNTIME_DIR="$work/xdg" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 \
        ${VUMI_WRAP:-} "$@") > "$work/game.log" 2>&1 &
    game_pid=$!
    window=
    end=$(($(date +%s) + 120))
    while [ "$(date +%s)" -lt "$end" ] && kill -0 "$game_pid" 2>/dev/null; do
        if [ "$box" = scores ]; then
            # The box has the game's caption; Escape goes to the game's window alone.
            box_shown 'ZORVEK/MALTHEN' && return 0
            if [ -z "$window" ]; then
                window=$(xdotool search --onlyvisible --name '^ZORVEK/MALTHEN$' 2>/dev/null | head -n 1)
            fi
            if [ -n "$window" ]; then xdotool windowfocus --sync "$window" key Escape 2> /dev/null || true; fi
            sleep 0.5
        else
            box_shown 'Orlix Error' && return 0
            sleep 0.05
        fi
    done
    return 1
}

echo "load before: $(uptime | sed 's/.*load average: //')"
for box in "missing data" scores; do
    times=
    i=0
    while [ "$i" -lt "$reps" ]; do
        i=$((i + 1))
        make_folder "$box"
        if ! bring_up "$box"; then
            echo "$box: no box came up; the game said:" >&2
            head -n 20 "$work/game.log" >&2
            exit 1
        fi
        asked=$(date +%s%N)
        kill -TERM "$game_pid"
        status=0
        wait "$game_pid" || status=$?
        ended=$(date +%s%N)
        game_pid=
        if [ "$status" -ne 0 ]; then echo "$box: the game ended with status $status" >&2; fi
        times="$times $(((ended - asked) / 1000000))"
    done
    # shellcheck disable=SC2086 # one number a word
    sorted=$(printf '%s\n' $times | sort -n | tr '\n' ' ')
    echo "$box: fastest ${sorted%% *} ms of $reps (all: ${sorted% })"
done
echo "load after: $(uptime | sed 's/.*load average: //')"
