#!/usr/bin/env bash
# Source rules a compiler does not check. Fails (exit 1) naming each line that breaks one.
#  - A .cpp file declares nothing extern: a shared name is declared once, in the header of the
#    file that defines it (a function defined with C linkage, such as a fuzz entry, is fine).
#  - A header named *_internal.h is read only inside its own folder and that folder's tests
#    (orlix/x_internal.h by orlix/ and tests/orlix/, platform/x_internal.h by platform/ and its
#    back ends, game/enemies/x_internal.h by game/enemies/ and tests/enemies/).
#  - The system layer's core (platform/ outside sdl/ and headless/) includes neither back end
#    and never asks which one runs: it calls through the tables chosen with the back end.
set -uo pipefail
cd "$(dirname "$0")/.."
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
    tests="tests/$(basename "$home")"
    [[ "$here" == "$home" || "$here" == "$home"/* || "$here" == "$tests" || "$here" == "$tests"/* ]] && continue
    bad+="$file:$line:$text"$'\n'
done < <(grep -rnE '#include "[^"]+_internal\.h"' "${existing[@]}")
if [ -n "$bad" ]; then
    echo "internal headers included from outside their folder:"
    printf '%s' "$bad"
    status=1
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
