#!/usr/bin/env bash
# Checks that every file of screens/ defines what it defines in
# korvex::screens, whatever engine it drives: each opens that namespace, and
# any other korvex namespace it opens holds only forward declarations
# ("struct Name;", "class Name;"). Names each file and line that breaks it.
#
#   check_screen_namespace.sh ROOT         check the tree at ROOT
#   check_screen_namespace.sh --self-test  check that a faulty tree is refused
#                                          and a clean one passed
set -uo pipefail

# Prints "FILE:LINE: reason" for each fault of one file.
judge_file() {
    local file=$1
    if ! grep -q '^namespace korvex::screens {' "$file"; then
        echo "$file:1: opens no namespace korvex::screens"
    fi
    awk -v file="$file" '
        /^namespace korvex::[a-z_:]+ \{/ {
            name = $2
            if (name != "korvex::screens") { inside = 1; opened = name }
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
    local root=$1 faults=0 file out
    cd "$root" || return 2
    while IFS= read -r file; do
        out=$(judge_file "$file")
        if [[ -n $out ]]; then
            echo "$out"
            faults=$((faults + $(wc -l <<<"$out")))
        fi
    done < <(find screens -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
    if ((faults > 0)); then
        echo "$faults place(s) of screens/ outside korvex::screens"
        return 1
    fi
    echo "every file of screens/ is in korvex::screens"
    return 0
}

self_test() {
    local tmp status=0 out
    tmp=$(mktemp -d) || return 2
    trap 'rm -rf "$tmp"' RETURN
    mkdir -p "$tmp/screens"
    printf '#pragma once\n\nnamespace korvex::ui {\nstruct StatusListEntry;\nclass Window;\n}\n\nnamespace korvex::screens {\n\nint shown();\n\n}  // namespace korvex::screens\n' \
        >"$tmp/screens/clean.h"
    printf '#include "screens/clean.h"\n\nnamespace korvex::screens {\n\nnamespace {\nint n = 0;\n}  // namespace\n\nint shown() { return n; }\n\n}  // namespace korvex::screens\n' \
        >"$tmp/screens/clean.cpp"
    if ! check_tree "$tmp" >/dev/null; then
        echo "self-test: a clean tree was refused"
        check_tree "$tmp"
        return 1
    fi
    printf '#pragma once\n\nnamespace korvex::link {\n\nint receiveScreen();\n\n}  // namespace korvex::link\n' \
        >"$tmp/screens/engine_named.h"
    printf '#pragma once\n\nnamespace korvex::varfile {\nstruct Dialogs;\n\nclass Dialogs {};\n}\n\nnamespace korvex::screens {\n}\n' \
        >"$tmp/screens/mixed.h"
    out=$(check_tree "$tmp")
    local expected=(
        "screens/engine_named.h:1: opens no namespace korvex::screens"
        "screens/engine_named.h:5: defines in korvex::link"
        "screens/mixed.h:6: defines in korvex::varfile"
    )
    local e
    for e in "${expected[@]}"; do
        if ! grep -qF "$e" <<<"$out"; then
            echo "self-test: not refused: $e"
            status=1
        fi
    done
    if [[ $(grep -c '^screens/' <<<"$out") != "${#expected[@]}" ]]; then
        echo "self-test: refused other than the faults:"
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
