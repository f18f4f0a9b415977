# shellcheck shell=sh
# Sourced by the scripts that play the real game on a display of their own (sh).
# start_xvfb FOLDER SCREEN [NUMBER]: starts Xvfb on :NUMBER, or on a free number it picks itself,
# with its log in FOLDER, and waits until it takes connections (a minute at most); then xvfb_pid is
# the server and display its name (":N"). A server that does not come up is said, and the script
# exits. -noreset: a server resets when its last client leaves, and refuses a program that
# connects meanwhile, which a script that starts the game again and again would meet.
# game_folder FROM TO: TO (made here) becomes a game folder of its own that plays FROM's game:
# the pictures, ROP tables, sounds and music linked, the data copied, since the game writes there.
# game_said LOG: the game's output in LOG, "game: " before each line, at most 20 lines, without
# the two lines SDL's disk audio driver gives at every start (the driver these scripts choose).
# display_number NAME VALUE: the number that VALUE (N or :N, the value of the variable NAME) names,
# in number, or empty when VALUE is; a VALUE that is not a display number is said, and the script
# exits.
display_number() {
    number=${2#:}
    case "$number" in
        '') ;;
        *[!0-9]*) echo "$1 takes a display number, not '$2'" >&2; exit 1 ;;
    esac
}
start_xvfb() {
    # The server writes its number to the descriptor once it takes connections.
    exec 3> "$1/display"
    # shellcheck disable=SC2086 # no number: no argument
    Xvfb ${3:+":$3"} -displayfd 3 -screen 0 "$2" -nolisten tcp -noreset > "$1/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    tries=0
    while [ ! -s "$1/display" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 600 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
            echo "Xvfb did not start${3:+ on :$3}:" >&2
            cat "$1/xvfb.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    # shellcheck disable=SC2034 # for the script that sources this
    display=:$(head -n 1 "$1/display")
}
game_folder() {
    mkdir -p "$2/bmp"
    for d in rop se bgm; do ln -s "$1/$d" "$2/$d"; done
    for f in "$1"/bmp/*; do ln -s "$f" "$2/bmp/"; done
    cp -r "$1/data" "$2/data"
}
game_said() {
    sed -e '/^CRITICAL: You are using the SDL disk i\/o audio driver!$/d' \
        -e '/^CRITICAL:  Writing to file \[.*\]\.$/d' -e 's/^/game: /' "$1" | head -n 20
}
