#!/usr/bin/env bash
# How long ./play.sh takes to show the game's window when there is nothing to build: the set-up's
# check, the build's check and the game's start, on a private Xvfb display (on :N with
# PLAY_DISPLAY=N, else a free one). Run it from the repository's root after one ./play.sh has
# built the tree; it plays in build/release/run/ as ./play.sh does, and ends the game as a logout
# would (the scores and settings are written as at any end). Prints the milliseconds from the start
# of ./play.sh to the map of the game's window on the X server, of each of ROUNDS starts (default
# 5), then the fastest and the median. bench/window_map.c sees the map as the server sends it, so
# a figure is good to about a millisecond.
# Needs Xvfb, which scripts/setup.sh --test (or --dev) installs and ./play.sh's set-up does not; the
# watcher is built with the C compiler and libxcb that ./play.sh's set-up installs.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
case "$rounds" in
  '' | *[!0-9]* | 0) echo "usage: bench/play_start.sh [ROUNDS, a number above 0]" >&2; exit 2 ;;
esac
# shellcheck source=scripts/need_tools.sh
. scripts/need_tools.sh
need_tools Xvfb "${CC:-cc}"
if [ ! -f build/release/build.ninja ]; then
  echo "bench/play_start.sh: no build/release tree: run ./play.sh once first" >&2
  exit 1
fi

# shellcheck source=bench/xvfb.sh
. bench/xvfb.sh
display_number PLAY_DISPLAY "${PLAY_DISPLAY:-}"

runtime=$(mktemp -d)
xvfb_pid=
watcher=
game=
# Never fails, so that it runs to its end under set -e whatever is left to end.
cleanup() {
  if [ -n "$game" ]; then kill -TERM "$game" 2> /dev/null || true; wait "$game" 2> /dev/null || true; fi
  if [ -n "$watcher" ]; then kill "$watcher" 2> /dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null || true; fi
  rm -rf "$runtime" || true
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

"${CC:-cc}" -O2 -o "$runtime/window_map" bench/window_map.c -lxcb
mkfifo "$runtime/watch"
start_xvfb "$runtime" 1024x768x24 "$number"

echo "load before: $(uptime | sed 's/.*load average: //')"
times=()
for ((i = 0; i < rounds; i++)); do
  DISPLAY=$display "$runtime/window_map" ZORVEK/MALTHEN 60 > "$runtime/watch" &
  watcher=$!
  exec 4< "$runtime/watch"
  if ! read -r _ <&4; then
    echo "bench/play_start.sh: the watcher did not start" >&2
    exit 1
  fi
  # The watcher sees every map from here: the clock starts as ./play.sh does.
  start=$EPOCHREALTIME
  DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$runtime ./play.sh > "$runtime/play.log" 2>&1 4<&- &
  game=$!
  if ! read -r mapped <&4; then
    echo "bench/play_start.sh: the game's window did not show; ./play.sh said:" >&2
    head -n 20 "$runtime/play.log" >&2
    exit 1
  fi
  exec 4<&-
  wait "$watcher" || true
  watcher=
  ms=$(((mapped - ${start/[.,]/}) / 1000))
  times+=("$ms")
  echo "play.sh to the game's window: $ms ms"
  kill -TERM "$game"
  wait "$game" || true
  game=
done
echo "load after: $(uptime | sed 's/.*load average: //')"
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "fastest $(head -n 1 <<< "$sorted") ms, median $(sed -n "$(((rounds + 1) / 2))p" <<< "$sorted") ms of $rounds"
