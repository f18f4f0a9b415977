#!/usr/bin/env bash
# Source rules a compiler does not check. Fails (exit 1) naming each line that breaks one.
#  - A .cpp file declares nothing extern: a shared name is declared once, in the header of the
#    file that defines it (a function defined with C linkage, such as a fuzz entry, is fine).
#  - A header named *_internal.h is read only inside its own folder and that folder's tests
#    (orlix/x_internal.h by orlix/ and tests/orlix/, platform/x_internal.h by platform/ and its
#    back ends, game/enemies/x_internal.h by game/enemies/ and tests/enemies/).
#  - Each layer includes only what its row of the layer table in HACKING.md allows, in the order
#    platform < orlix < settings < game < configtool < assets < tools < bench; a suite under
#    tests/<layer>/ (tests/enemies and tests/fuzz count as game and tools) includes its layer and
#    those below it, the shared test helpers and fixtures (each held to the rule of its own
#    folder; tests/support/ includes only itself) and the data builder's assets/lib/, which
#    writes the files the suites read. SDL and
#    FluidSynth headers stay in platform/sdl/ among the system layer, the library, the settings
#    store, the game, the settings program and the runner.
#  - The game's floors include downwards only: services < enemies < ship < scenes < stages <
#    program (game/patterns.h, generated, counts as a service); every game source sits on a floor.
#  - The system layer's core (platform/ outside sdl/ and headless/) includes neither back end
#    and never asks which one runs: it calls through the tables chosen with the back end.
set -uo pipefail
cd "$(dirname "$0")/.."
# Said first: on a cold disk the greps over the tree take a while.
echo "check_sources.sh: checking the sources' layer and declaration rules" >&2
status=0
folders=(platform orlix settings game assets tools tests bench configtool)
existing=()
for f in "${folders[@]}"; do [ -d "$f" ] && existing+=("$f"); done

if hits=$(grep -rnE --include='*.cpp' '(^|[^[:alnum:]_])extern([^[:alnum:]_]|$)' "${existing[@]}" |
    grep -vE ':[0-9]+:[[:space:]]*extern "C" [^;]*\{[[:space:]]*$' |
    grep -vE ':[0-9]+:[[:space:]]*//'); then
    echo "extern declarations in .cpp files (declare them in the defining file's header):"
    echo "$hits"
    status=1
fi

bad=""
while IFS=: read -r file line text; do
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
    home=$(dirname "$header")
    here=$(dirname "$file")
    case "$home" in
        game/enemies) tests=tests/enemies ;;
        game/*) tests=tests/game ;;
        *) tests="tests/$(basename "$home")" ;;
    esac
    [[ "$here" == "$home" || "$here" == "$home"/* || "$here" == "$tests" || "$here" == "$tests"/* ]] && continue
    bad+="$file:$line:$text"$'\n'
done < <(grep -rnE '#include "[^"]+_internal\.h"' "${existing[@]}")
if [ -n "$bad" ]; then
    echo "internal headers included from outside their folder:"
    printf '%s' "$bad"
    status=1
fi

layers=(platform orlix settings game configtool assets tools bench)
declare -A rank=()
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
# What each layer's sources may include (a folder ends in /), besides their own folder; the
# game's stage digests are generated beside its build (game/digests.cmake).
declare -A may_include=(
    [platform]=""
    [orlix]="platform/"
    [settings]="platform/files.h"
    [game]="platform/ orlix/ settings/ stage_digests.inc"
    [configtool]="settings/"
    [assets]="platform/ orlix/ game/services/ranking.h"
    [tools]="platform/ orlix/ settings/ game/"
)
allowed() {  # header, its own folder, the allowed list -> status
    local entry
    [[ "$1" == "$2"/* ]] && return 0
    for entry in $3; do
        if [[ "$entry" == */ ]]; then [[ "$1" == "$entry"* ]] && return 0; else [ "$1" == "$entry" ] && return 0; fi
    done
    return 1
}
include_pattern='#[[:space:]]*include[[:space:]]*"([^"]+)"'
bad=""
while IFS= read -r hit; do
    file=${hit%%:*}
    [[ "$hit" =~ $include_pattern ]] || continue
    header=${BASH_REMATCH[1]}
    # A quoted include is found beside the including file first.
    if [ -e "${file%/*}/$header" ]; then header=$(realpath -m --relative-to=. "${file%/*}/$header"); fi
    top=${file%%/*}
    if [ "$top" == tests ]; then
        suite=${file#tests/}
        suite=${suite%%/*}
        case "$suite" in enemies) suite=game ;; fuzz) suite=tools ;; esac
        # The shared helpers serve every suite, so they include no layer and no suite's fixture.
        if [ "$suite" == support ]; then
            [[ "$header" == tests/support/* ]] && continue
            bad+="$hit"$'\n'
            continue
        fi
        [[ "$header" == tests/* || "$header" == assets/lib/* ]] && continue
        there=${rank[${header%%/*}]:-}
        [ -n "${rank[$suite]:-}" ] && [ -n "$there" ] && [ "$there" -le "${rank[$suite]}" ] && continue
    elif [ "$top" == bench ]; then
        [ -n "${rank[${header%%/*}]:-}" ] && continue
    else
        allowed "$header" "$top" "${may_include[$top]}" && continue
    fi
    bad+="$hit"$'\n'
done < <(grep -rnE --include='*.cpp' --include='*.h' --include='*.c' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${existing[@]}")
if [ -n "$bad" ]; then
    echo "includes of a layer above (or beside) the including one (the layer table, HACKING.md):"
    printf '%s' "$bad"
    status=1
fi
if hits=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.c' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(SDL|SDL2/|fluidsynth)' \
        $(for f in platform orlix settings game configtool tools; do [ -d "$f" ] && echo "$f"; done) |
        grep -v '^platform/sdl/'); then
    echo "SDL or FluidSynth included outside platform/sdl/:"
    echo "$hits"
    status=1
fi

floors=(services enemies ship scenes stages program)
floor_rank() {  # folder under game/ -> its height, or nothing
    local i
    for i in "${!floors[@]}"; do [ "${floors[$i]}" == "$1" ] && echo "$i" && return; done
}
if [ -d game ]; then
    if flat=$(find game -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \)) && [ -n "$flat" ]; then
        echo "game sources on no floor (put each in the folder its role gives, HACKING.md):"
        echo "$flat"
        status=1
    fi
    bad=""
    while IFS=: read -r file line text; do
        here=$(floor_rank "$(cut -d/ -f2 <<<"$file")")
        header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
        if [ "$header" == game/patterns.h ]; then
            there=0
        else
            there=$(floor_rank "$(cut -d/ -f2 <<<"$header")")
        fi
        if [ -z "$here" ] || [ -z "$there" ] || [ "$there" -gt "$here" ]; then
            bad+="$file:$line:$text"$'\n'
        fi
    done < <(grep -rnE '#include "game/' game)
    if [ -n "$bad" ]; then
        echo "game includes that climb a floor (or name no floor; order: ${floors[*]}):"
        printf '%s' "$bad"
        status=1
    fi
fi

core=$(find platform -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \))
if hits=$(grep -nE '#include "platform/(sdl|headless)/' $core); then
    echo "the system layer's core includes a back end:"
    echo "$hits"
    status=1
fi
if hits=$(grep -nE 'IsHeadless|CurrentBackend|BackendKind::' $core | grep -v '^platform/backend\.'); then
    echo "the system layer's core asks which back end runs:"
    echo "$hits"
    status=1
fi
exit $status
