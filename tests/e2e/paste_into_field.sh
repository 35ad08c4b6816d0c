#!/usr/bin/env bash
# Pastes into the real program in a tmux pane, with tmux's bracketed paste
# (paste-buffer -p brackets the text only when the program has asked for it).
# First a paste at the open Exit pull-down: the program asks for marked
# pastes for its whole run, so "my notes" is dropped there instead of
# answering y. Then System Setup's data directory: the paste holds a carriage
# return and a colour change in the middle; as a marked paste the one is text
# the field refuses and the other is dropped whole, so the whole path is
# entered and the dialog stays open for the Enter typed after it; unmarked it
# would end the dialog half way. After the program has ended, a paste into
# the shell must come unmarked: the program switched bracketed paste off on
# its way out.
set -euo pipefail
korvex=$1
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"
mkdir -p data/Pasted/more
cat >run.sh <<SCRIPT
cd "$E2E_TMP/data"
KORVEX_LPT1=/nonexistent "$korvex" 2>"$E2E_TMP/err.txt"
echo \$? >"$E2E_TMP/status.txt"
IFS= read -r -t 20 line || true
printf '%s' "\$line" | od -An -c >"$E2E_TMP/shell_paste.txt"
SCRIPT
e2e_start "bash $E2E_TMP/run.sh"

e2e_wait_for "F10-Exit"
e2e_keys F10
e2e_wait_for "Yes"
tmux -L "$E2E_SOCKET" set-buffer -b notes -- "my notes"
tmux -L "$E2E_SOCKET" paste-buffer -p -b notes -t e2e
sleep 0.5
[[ -s status.txt ]] && e2e_fail "a paste at the Exit pull-down ended the program"
e2e_screen | grep -qF "Yes" || e2e_fail "a paste closed the Exit pull-down"
e2e_keys Escape
sleep 0.2
e2e_keys F5
e2e_wait_for "System Setup"
e2e_keys s
e2e_wait_for "Setup Options"
e2e_keys p
e2e_wait_for "Please enter the pathname"
# A space blanks the offered path; then the paste, then Enter.
e2e_keys Space
tmux -L "$E2E_SOCKET" set-buffer -b path -- "$(printf '%s\r\033[31m/more' "$E2E_TMP/data/Pasted")"
tmux -L "$E2E_SOCKET" paste-buffer -p -b path -t e2e
e2e_wait_for "$E2E_TMP/data/Pasted/more"
e2e_screen | grep -qF "Please enter the pathname" || e2e_fail "the paste ended the dialog"
e2e_keys Enter
e2e_wait_for "Setup Options"
sleep 0.3
e2e_screen | grep -qF "doesn't exist" && e2e_fail "the pasted path was not taken whole"
e2e_screen | grep -qF "$E2E_TMP/data/Pasted/more" || e2e_fail "the data directory is not the pasted one"
e2e_keys Escape
e2e_wait_for "F10-Exit"
e2e_keys F10
e2e_wait_for "Yes"
e2e_keys y
e2e_wait_file status.txt
[[ $(cat status.txt) == 0 ]] || e2e_fail "exit status $(cat status.txt)"

# The shell after the program: a paste there must carry no marks.
tmux -L "$E2E_SOCKET" set-buffer -b shell -- "$(printf 'after\r')"
tmux -L "$E2E_SOCKET" paste-buffer -p -b shell -t e2e
e2e_wait_file shell_paste.txt
grep -q '033' shell_paste.txt && e2e_fail "bracketed paste left on: $(cat shell_paste.txt)"
grep -q 'a   f   t   e   r' shell_paste.txt || e2e_fail "the shell got: $(cat shell_paste.txt)"
echo "paste_into_field: ok"
