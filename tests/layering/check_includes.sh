#!/usr/bin/env bash
# Checks the one direction of dependencies on every include line of the
# program and the simulated calculator, and names each file and include that
# breaks it:
#
#   platform/        includes only platform/.
#   ui/              includes only ui/, platform/ and the leaf type headers.
#   engine files     (link/ varfile/ print/ export/ import/, not *_screen.*
#                    or *_flow.*) include only platform/ and other engine
#                    headers, never ui/ or app/ or a screen's header.
#   *_screen.*, *_flow.*, app/
#                    may include any folder of the program.
#   sim/             includes nothing of the program.
#   every file       never includes tests/, and only sim/ includes sim/.
#
#   check_includes.sh ROOT        check the tree at ROOT
#   check_includes.sh --self-test check that a tree with one fault of each
#                                 kind is refused, and a clean one passed
set -uo pipefail

program_dirs=(app ui link varfile print export import platform)
engine_dirs=(link varfile print export import)
# Headers of plain types and codes that any layer may use.
leaf_headers=(link/link_status.h varfile/var_types.h)

in_list() {
    local want=$1
    shift
    local item
    for item in "$@"; do [[ $item == "$want" ]] && return 0; done
    return 1
}

is_screen_file() {
    [[ $(basename "$1") =~ _(screen|flow)\.(cpp|h)$ ]]
}

# Prints the reason an include is refused in a file, or nothing.
judge() {
    local file=$1 inc=$2
    local from=${file%%/*} to=${inc%%/*}
    if [[ $inc != */* ]]; then return; fi
    if ! in_list "$to" "${program_dirs[@]}" sim tests; then return; fi
    if [[ $to == tests ]]; then
        echo "the program never includes tests/"
        return
    fi
    if [[ $from == sim ]]; then
        [[ $to == sim ]] || echo "sim/ includes nothing of the program"
        return
    fi
    if [[ $to == sim ]]; then
        echo "only sim/ includes sim/"
        return
    fi
    if [[ $from == app ]] || is_screen_file "$file"; then return; fi
    if [[ $from == platform ]]; then
        [[ $to == platform ]] || echo "platform/ includes only platform/"
        return
    fi
    if [[ $from == ui ]]; then
        if [[ $to == ui || $to == platform ]] || in_list "$inc" "${leaf_headers[@]}"; then return; fi
        echo "ui/ includes only ui/, platform/ and leaf type headers"
        return
    fi
    if in_list "$from" "${engine_dirs[@]}"; then
        if [[ $to == ui || $to == app ]]; then
            echo "an engine file includes no ui/ or app/ header"
        elif is_screen_file "$inc"; then
            echo "an engine file includes no screen's header"
        fi
    fi
}

check_tree() {
    local root=$1 faults=0 file line inc reason
    cd "$root" || return 2
    while IFS= read -r file; do
        while IFS= read -r line; do
            inc=$(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">].*/\1/p' \
                <<<"$line")
            [[ -n $inc ]] || continue
            reason=$(judge "$file" "$inc")
            if [[ -n $reason ]]; then
                echo "$file: #include \"$inc\": $reason"
                faults=$((faults + 1))
            fi
        done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
    done < <(find "${program_dirs[@]}" sim -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
    if ((faults > 0)); then
        echo "$faults include(s) against the direction of dependencies"
        return 1
    fi
    echo "includes follow the direction of dependencies"
    return 0
}

self_test() {
    local tmp status=0
    tmp=$(mktemp -d) || return 2
    trap 'rm -rf "$tmp"' RETURN
    mkdir -p "$tmp"/{app,ui,link,varfile,print,export,import,platform,sim}
    # Allowed includes.
    printf '#include "platform/dos_file.h"\n#include "varfile/var_file.h"\n' >"$tmp/varfile/catalogue.cpp"
    printf '#include "ui/window.h"\n#include "app/app_state.h"\n' >"$tmp/link/send_screen.cpp"
    printf '#include "ui/window.h"\n' >"$tmp/varfile/store_flow.cpp"
    printf '#include "link/link_status.h"\n#include "platform/keyboard.h"\n' >"$tmp/ui/status_list.h"
    printf '#include "link/send_screen.h"\n' >"$tmp/app/menu_commands.cpp"
    printf '#include "sim/calc_wire.h"\n#include <vector>\n' >"$tmp/sim/calc_port.h"
    if ! check_tree "$tmp" >/dev/null; then
        echo "self-test: a clean tree was refused"
        check_tree "$tmp"
        return 1
    fi
    # One fault of each kind.
    printf '#include "app/app_state.h"\n' >"$tmp/varfile/var_file.cpp"
    printf '#include "ui/disk_error_dialog.h"\n' >"$tmp/varfile/catalogue.cpp"
    printf '#include "link/line_driver.h"\n' >"$tmp/ui/message_boxes.cpp"
    printf '#include "varfile/catalogue.h"\n' >"$tmp/ui/selection_list.cpp"
    printf '#include "link/send_screen.h"\n' >"$tmp/link/packets.cpp"
    printf '#include "link/line_driver.h"\n' >"$tmp/platform/keyboard.cpp"
    printf '#include "platform/clock.h"\n' >"$tmp/sim/calc_wire.cpp"
    printf '#include "sim/calculator.h"\n' >"$tmp/link/send_file.cpp"
    local out
    out=$(check_tree "$tmp")
    local expected=(
        "varfile/var_file.cpp: #include \"app/app_state.h\""
        "varfile/catalogue.cpp: #include \"ui/disk_error_dialog.h\""
        "ui/message_boxes.cpp: #include \"link/line_driver.h\""
        "ui/selection_list.cpp: #include \"varfile/catalogue.h\""
        "link/packets.cpp: #include \"link/send_screen.h\""
        "platform/keyboard.cpp: #include \"link/line_driver.h\""
        "sim/calc_wire.cpp: #include \"platform/clock.h\""
        "link/send_file.cpp: #include \"sim/calculator.h\""
    )
    local e
    for e in "${expected[@]}"; do
        if ! grep -qF "$e" <<<"$out"; then
            echo "self-test: not refused: $e"
            status=1
        fi
    done
    if [[ $(grep -c ': #include ' <<<"$out") != "${#expected[@]}" ]]; then
        echo "self-test: refused more than the faults:"
        echo "$out"
        status=1
    fi
    ((status == 0)) && echo "self-test passed"
    return $status
}

if [[ ${1:-} == --self-test ]]; then
    self_test
    exit $?
fi
if [[ $# -ne 1 ]]; then
    echo "usage: $0 ROOT | --self-test" >&2
    exit 2
fi
check_tree "$1"
exit $?
