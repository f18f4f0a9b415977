# shellcheck shell=sh
# Sourced by the scripts of bench/ and scripts/ before they start any work.
# need_tools COMMAND...: returns when every command is there (a command given with its arguments,
# as CC or CXX may be, is looked up by its first word); else says in one line which are missing
# and what installs them, and exits 1.
need_tools() {
    missing=
    for tool in "$@"; do
        command -v "${tool%% *}" > /dev/null 2>&1 || missing="${missing:+$missing, }${tool%% *}"
    done
    [ -z "$missing" ] && return 0
    case "$missing" in
        *,*) echo "$0: missing $missing: scripts/setup.sh --dev installs them" >&2 ;;
        *) echo "$0: missing $missing: scripts/setup.sh --dev installs it" >&2 ;;
    esac
    exit 1
}
