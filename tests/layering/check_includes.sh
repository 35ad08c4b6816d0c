#!/usr/bin/env bash
# Checks the one direction of dependencies on every include line of the
# program and the simulated calculator, and names each file and include that
# breaks it. The floors, lowest first, and what each may include besides its
# own folder:
#
#   platform/        nothing else (its subfolders include each other).
#   types/           nothing else: plain codes and kinds.
#   varfile/         platform/, types/.
#   link/            platform/, types/, varfile/.
#   print/ import/   platform/, types/, varfile/, link/ (not each other).
#   export/          platform/, types/, varfile/, link/, print/.
#   ui/              platform/, types/.
#   state/           platform/, types/: the run-wide settings.
#   screens/         every floor above; never cli/ or app/.
#   cli/             platform/, types/, the engines and state/; never ui/,
#                    screens/ or app/: a command word runs without the full
#                    screen.
#   app/             anything of the program.
#   sim/             nothing of the program; only sim/ includes sim/.
#   tests/           the tests and their shared helpers (tests/support/): any
#                    floor, sim/ and tests/support/, never a test itself.
#   every file       of the program and sim/ never includes tests/.
#
# Besides, the screens are one namespace whatever engine each drives: every
# file of screens/ opens korvex::screens, and any other korvex namespace it
# opens holds only forward declarations ("struct Name;", "class Name;").
#
#   check_includes.sh ROOT        check the tree at ROOT
#   check_includes.sh --self-test check that a tree with one fault of each
#                                 kind is refused, and a clean one passed
set -uo pipefail

program_dirs=(app cli screens state ui export import print link varfile types platform)

in_list() {
    local want=$1
    shift
    local item
    for item in "$@"; do [[ $item == "$want" ]] && return 0; done
    return 1
}

# The folders a floor may include besides its own.
allowed_below() {
    case $1 in
        platform | types) echo "" ;;
        varfile) echo "platform types" ;;
        link) echo "platform types varfile" ;;
        print | import) echo "platform types varfile link" ;;
        export) echo "platform types varfile link print" ;;
        ui | state) echo "platform types" ;;
        screens) echo "platform types varfile link print export import ui state" ;;
        cli) echo "platform types varfile link print export import state" ;;
    esac
}

# Prints the reason an include is refused in a file, or nothing.
judge() {
    local file=$1 inc=$2
    local from=${file%%/*} to=${inc%%/*}
    if [[ $inc != */* ]]; then return; fi
    if ! in_list "$to" "${program_dirs[@]}" sim tests; then return; fi
    if [[ $from == tests ]]; then
        if [[ $to == tests && $inc != tests/support/* ]]; then
            echo "a test or a helper includes only tests/support/ of the tests"
        fi
        return
    fi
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
    if [[ $from == app || $from == "$to" ]]; then return; fi
    local below
    below=$(allowed_below "$from")
    # shellcheck disable=SC2086
    if in_list "$to" $below; then return; fi
    case $from in
        platform | types) echo "$from/ includes only $from/" ;;
        cli) echo "cli/ includes no ui/, screens/ or app/ header" ;;
        screens) echo "screens/ includes no cli/ or app/ header" ;;
        *) echo "$from/ includes only ${below// //, }/ below it" ;;
    esac
}

# Prints "FILE:LINE: reason" for each place of a screens/ file outside
# korvex::screens.
judge_namespaces() {
    local file=$1
    if ! grep -q '^namespace korvex::screens {' "$file"; then
        echo "$file:1: opens no namespace korvex::screens"
    fi
    awk -v file="$file" '
        /^namespace korvex::[a-z_:]+ \{/ {
            if ($2 != "korvex::screens") { inside = 1; opened = $2 }
            next
        }
        inside && /^\}/ { inside = 0; next }
        inside {
            line = $0
            sub(/^[ \t]+/, "", line)
            if (line == "" || line ~ /^\/\//) next
            if (line ~ /^(struct|class) [A-Za-z_][A-Za-z0-9_]*;$/) next
            printf "%s:%d: defines in %s, not korvex::screens\n", file, NR, opened
        }
    ' "$file"
}

check_tree() {
    local root=$1 faults=0 file line inc reason out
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
    done < <(find "${program_dirs[@]}" sim tests -type f \( -name '*.cpp' -o -name '*.h' \) \
        2>/dev/null | sort)
    while IFS= read -r file; do
        out=$(judge_namespaces "$file")
        if [[ -n $out ]]; then
            echo "$out"
            faults=$((faults + $(wc -l <<<"$out")))
        fi
    done < <(find screens -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
    if ((faults > 0)); then
        echo "$faults include(s) against the direction of dependencies or place(s) of screens/ outside korvex::screens"
        return 1
    fi
    echo "includes follow the direction of dependencies; screens/ is in korvex::screens"
    return 0
}

self_test() {
    local tmp status=0
    tmp=$(mktemp -d) || return 2
    trap 'rm -rf "$tmp"' RETURN
    mkdir -p "$tmp"/{app,cli,screens,state,ui,link,varfile,print,export,import,types,platform/files,platform/port,sim,tests/support}
    # Allowed includes.
    printf '#include "platform/files/dos_file.h"\n#include "types/link_status.h"\n' >"$tmp/varfile/catalogue.cpp"
    printf '#include "varfile/var_file.h"\n#include "platform/port/clock.h"\n' >"$tmp/link/packets.cpp"
    printf '#include "link/packets.h"\n#include "types/var_types.h"\n' >"$tmp/print/print_variables.cpp"
    local ns=$'namespace korvex::screens {\n}  // namespace korvex::screens\n'
    printf '#include "ui/window.h"\n#include "state/app_state.h"\n#include "print/print_variables.h"\n%s' "$ns" \
        >"$tmp/screens/send_screen.cpp"
    printf '#pragma once\nnamespace korvex::ui {\nstruct StatusListEntry;\nclass Window;\n}\n%s' "$ns" \
        >"$tmp/screens/send_screen.h"
    printf '#include "types/link_status.h"\n#include "platform/terminal/keyboard.h"\n' >"$tmp/ui/status_list.h"
    printf '#include "link/receive_engine.h"\n#include "state/app_state.h"\n' >"$tmp/cli/receive_command.cpp"
    printf '#include "platform/files/critical_error.h"\n#include "types/var_types.h"\n' >"$tmp/state/app_state.cpp"
    printf '#include "types/var_types.h"\n' >"$tmp/types/link_status.cpp"
    printf '#include "screens/send_screen.h"\n#include "cli/command_words.h"\n' >"$tmp/app/main.cpp"
    printf '#include "platform/port/clock.h"\n' >"$tmp/platform/files/dos_file.cpp"
    printf '#include "sim/calc_wire.h"\n#include <vector>\n' >"$tmp/sim/calc_port.h"
    printf '#include "screens/send_screen.h"\n#include "sim/calculator.h"\n#include "tests/support/key_script.h"\n' \
        >"$tmp/tests/support/screen_rig.h"
    printf '#include "varfile/checksum.h"\n#include "sim/calculator.h"\n#include "tests/support/screen_rig.h"\n' \
        >"$tmp/tests/varfile_checksum_test.cpp"
    if ! check_tree "$tmp" >/dev/null; then
        echo "self-test: a clean tree was refused"
        check_tree "$tmp"
        return 1
    fi
    # One fault of each kind.
    printf '#include "state/app_state.h"\n' >"$tmp/varfile/var_file.cpp"
    printf '#include "ui/disk_error_dialog.h"\n' >"$tmp/state/app_state.h"
    printf '#include "platform/port/clock.h"\n' >"$tmp/types/var_types.cpp"
    printf '#include "app/program.h"\n' >"$tmp/cli/send_command.cpp"
    printf '#include "ui/disk_error_dialog.h"\n' >"$tmp/varfile/checksum.cpp"
    printf '#include "link/packets.h"\n' >"$tmp/varfile/store_engine.cpp"
    printf '#include "print/print_variables.h"\n' >"$tmp/link/receive_engine.cpp"
    printf '#include "export/tiff_writer.h"\n' >"$tmp/print/image_print.cpp"
    printf '#include "screens/receive_screen.h"\n' >"$tmp/link/send_file.cpp"
    printf '#include "link/line_driver.h"\n' >"$tmp/ui/message_boxes.cpp"
    printf '#include "varfile/catalogue.h"\n' >"$tmp/ui/selection_list.cpp"
    printf '#include "ui/choice_dialogs.h"\n' >"$tmp/cli/import_command.cpp"
    printf '#include "screens/store_flow.h"\n' >"$tmp/cli/receive_command.h"
    printf '#include "app/config.h"\n' >"$tmp/cli/command_words.cpp"
    printf '#include "cli/command_names.h"\n%s' "$ns" >"$tmp/screens/import_screen.cpp"
    printf '#include "app/program.h"\n%s' "$ns" >"$tmp/screens/main_menu.cpp"
    printf '#include "link/line_driver.h"\n' >"$tmp/platform/port/clock.cpp"
    printf '#include "types/link_status.h"\n' >"$tmp/platform/files/disk_call.cpp"
    printf '#include "platform/port/clock.h"\n' >"$tmp/sim/calc_wire.cpp"
    printf '#include "sim/calculator.h"\n' >"$tmp/link/screen_request.cpp"
    printf '#include "tests/support/screen_rig.h"\n%s' "$ns" >"$tmp/screens/copy_display_screen.cpp"
    # A screen in an engine's namespace, and one defining in another.
    printf 'namespace korvex::link {\nint receiveScreen();\n}\n' >"$tmp/screens/receive_screen.h"
    printf 'namespace korvex::varfile {\nstruct StoreDialogs;\nclass StoreDialogs {};\n}\n%s' "$ns" \
        >"$tmp/screens/store_flow.h"
    printf '#include "tests/ui_window_test.cpp"\n' >"$tmp/tests/support/window_rig.h"
    printf '#include "tests/link_packets_test.cpp"\n' >"$tmp/tests/link_receiver_test.cpp"
    local out
    out=$(check_tree "$tmp")
    local expected=(
        "varfile/var_file.cpp: #include \"state/app_state.h\""
        "state/app_state.h: #include \"ui/disk_error_dialog.h\""
        "types/var_types.cpp: #include \"platform/port/clock.h\""
        "cli/send_command.cpp: #include \"app/program.h\""
        "varfile/checksum.cpp: #include \"ui/disk_error_dialog.h\""
        "varfile/store_engine.cpp: #include \"link/packets.h\""
        "link/receive_engine.cpp: #include \"print/print_variables.h\""
        "print/image_print.cpp: #include \"export/tiff_writer.h\""
        "link/send_file.cpp: #include \"screens/receive_screen.h\""
        "ui/message_boxes.cpp: #include \"link/line_driver.h\""
        "ui/selection_list.cpp: #include \"varfile/catalogue.h\""
        "cli/import_command.cpp: #include \"ui/choice_dialogs.h\""
        "cli/receive_command.h: #include \"screens/store_flow.h\""
        "cli/command_words.cpp: #include \"app/config.h\""
        "screens/import_screen.cpp: #include \"cli/command_names.h\""
        "screens/main_menu.cpp: #include \"app/program.h\""
        "platform/port/clock.cpp: #include \"link/line_driver.h\""
        "platform/files/disk_call.cpp: #include \"types/link_status.h\""
        "sim/calc_wire.cpp: #include \"platform/port/clock.h\""
        "link/screen_request.cpp: #include \"sim/calculator.h\""
        "screens/copy_display_screen.cpp: #include \"tests/support/screen_rig.h\""
        "tests/support/window_rig.h: #include \"tests/ui_window_test.cpp\""
        "tests/link_receiver_test.cpp: #include \"tests/link_packets_test.cpp\""
    )
    local outside=(
        "screens/receive_screen.h:1: opens no namespace korvex::screens"
        "screens/receive_screen.h:2: defines in korvex::link, not korvex::screens"
        "screens/store_flow.h:3: defines in korvex::varfile, not korvex::screens"
    )
    local e
    for e in "${expected[@]}" "${outside[@]}"; do
        if ! grep -qF "$e" <<<"$out"; then
            echo "self-test: not refused: $e"
            status=1
        fi
    done
    if [[ $(grep -c ': #include ' <<<"$out") != "${#expected[@]}" ||
        $(grep -cE '^screens/[^ ]+:[0-9]+: ' <<<"$out") != "${#outside[@]}" ]]; then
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
