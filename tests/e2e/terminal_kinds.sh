#!/usr/bin/env bash
# korvex on the terminals a user has, in a tmux pane, read back cell by cell:
# TERM=xterm (8 colours) draws the yellow frames, the light-grey highlight bar
# of a pull-down and the white-on-red error box; NO_COLOR draws no colour at
# all but keeps bold and reverse; TERM=dumb and an unknown word are refused
# with the terminal left as it was (nothing drawn, modes unchanged); and the
# message on a too-small terminal lets the user leave with q or F10.
set -euo pipefail
korvex=$1
. "$(dirname "$0")/lib.bash"
cells="python3 $(cd "$(dirname "$0")" && pwd)/pane_cells.py"
e2e_setup
cd "$E2E_TMP"

# start [SIZE] ENV... -- ARGS...: a fresh pane of SIZE (80x25) running korvex
# with the environment and arguments given; its standard error goes to
# err.txt, its exit status to status.txt, the terminal modes before and after
# to before.txt and after.txt.
start() {
  local size=80x25
  [[ $1 == *x* && $1 != *=* ]] && { size=$1; shift; }
  local envs=() args=()
  while [[ $1 != -- ]]; do envs+=("$1"); shift; done
  shift
  args=("$@")
  # One pane a run; a session kept aside holds the server up between them
  # (a server killed and started again at once races with itself).
  tmux -L "$E2E_SOCKET" has-session -t keep 2>/dev/null ||
    tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -s keep "sleep 600"
  tmux -L "$E2E_SOCKET" kill-session -t e2e 2>/dev/null || true
  rm -f status.txt before.txt after.txt err.txt
  {
    echo "cd '$E2E_TMP'"
    echo "stty -g >before.txt"
    printf 'env KORVEX_LPT1=/nonexistent'
    printf ' %q' "${envs[@]}" "$korvex" "${args[@]}"
    printf ' 2>err.txt\n'

    echo "echo \$? >status.txt"
    echo "stty -g >after.txt"
    # The pane stays as the run left it, to be read (a refused run ends
    # before remain-on-exit could be set).
    echo "exec sleep 600"
  } >run.sh
  tmux -L "$E2E_SOCKET" new-session -d -x "${size%x*}" -y "${size#*x}" -s e2e "bash $E2E_TMP/run.sh"
}

# ended STATUS WHAT: the run ended with STATUS and gave the terminal back.
ended() {
  e2e_wait_file status.txt
  [[ $(cat status.txt) == "$1" ]] || e2e_fail "$2: exit status $(cat status.txt), not $1 ($(cat err.txt))"
  e2e_wait_file after.txt 5
  cmp -s before.txt after.txt || e2e_fail "$2: terminal modes not restored"
}

capture() { tmux -L "$E2E_SOCKET" capture-pane -e -p -t e2e >"$1"; }

# look FILE COL,ROW EXPECTED WHAT: the cell's look as pane_cells.py gives it.
look() {
  local got
  got=$($cells "$1" "$2" | cut -d' ' -f3-)
  [[ $got == "$3" ]] || e2e_fail "$4: the cell at $2 is [$got], not [$3]"
}

# 8 colours: bright colours as their base colour in bold.
start TERM=xterm --
e2e_wait_for "F10-Exit"
capture main.txt
look main.txt 0,0 "fg=3 bg=0 bold" "TERM=xterm: the frame of the main screen"
e2e_keys s
e2e_wait_for "Grouped"
capture menu.txt
at=$($cells menu.txt --find "Grouped")
look menu.txt "$at" "fg=0 bg=7" "TERM=xterm: the highlight bar of the Send pull-down"
e2e_keys Enter
e2e_wait_for "is unavailable"
capture box.txt
at=$($cells box.txt --find "COMM PORT")
look box.txt "$((${at%,*} - 4)),$((${at#*,} - 2))" "fg=7 bg=1 bold" "TERM=xterm: the frame of the error box"
e2e_keys Enter
sleep 0.3
e2e_keys F10 y
ended 0 "TERM=xterm"

# NO_COLOR: the terminal's own colours, bold and reverse kept.
start TERM=xterm NO_COLOR=1 --
e2e_wait_for "F10-Exit"
e2e_keys s
e2e_wait_for "Grouped"
capture plain.txt
[[ -z $($cells plain.txt --colours) ]] || e2e_fail "NO_COLOR: colours drawn: $($cells plain.txt --colours | tr '\n' ' ')"
[[ $($cells plain.txt --renditions | tr '\n' ' ') == "bold reverse " ]] ||
  e2e_fail "NO_COLOR: renditions $($cells plain.txt --renditions | tr '\n' ' ')"
at=$($cells plain.txt --find "Grouped")
look plain.txt "$at" "fg=default bg=default reverse" "NO_COLOR: the highlight bar"
e2e_keys Escape
sleep 0.3
e2e_keys F10 y
ended 0 "NO_COLOR"

# Refused before the terminal is taken: nothing on the pane.
start TERM=dumb --
ended 1 "TERM=dumb"
grep -q "TERM=dumb.*cursor addressing.*cup" err.txt || e2e_fail "TERM=dumb: $(cat err.txt)"
[[ -z $(tmux -L "$E2E_SOCKET" capture-pane -p -t e2e | tr -d ' \n') ]] || e2e_fail "TERM=dumb: the pane was drawn on"

for word in sned --bogus -x; do
  start TERM=xterm -- c1 "$word"
  ended 2 "korvex c1 $word"
  grep -qF "korvex: unknown command or option '$word'" err.txt || e2e_fail "korvex $word: $(cat err.txt)"
  [[ $word != sned ]] || grep -qF "(did you mean 'send'?)" err.txt ||
    e2e_fail "korvex sned names no nearest command word: $(cat err.txt)"
  grep -q "^usage: korvex" err.txt || e2e_fail "korvex $word: no usage on standard error"
  [[ -z $(tmux -L "$E2E_SOCKET" capture-pane -p -t e2e | tr -d ' \n') ]] || e2e_fail "korvex $word: the pane was drawn on"
done

# Too small: the message says how to leave, and those keys end the program
# the normal way.
for key in q F10; do
  start 60x20 TERM=xterm --
  e2e_wait_for "80x25"
  e2e_wait_for "Ctrl-C"
  e2e_keys "$key"
  ended 0 "the too-small message, $key"
  e2e_wait_for "KORVEX 1.0" 5
done
echo "terminal_kinds: ok"
