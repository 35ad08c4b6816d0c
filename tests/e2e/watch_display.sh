#!/usr/bin/env bash
# korvex watch in a tmux pane against zq47sim with a known display: the dark
# left half shows as the left half of the picture, and a display that changes
# between frames (the right half dark) shows on screen; q, Esc and --frames
# end it with status 0 and the terminal as it was (its modes, the screen the
# shell had); s saves the frame as SCREEN001.png; a calculator that goes away
# leaves the last frame on screen, and watching goes on when it is back.
set -euo pipefail
korvex=$1
bin=$2
. "$(dirname "$0")/lib.bash"
command -v python3 >/dev/null || e2e_skip "needs python3"
e2e_setup
cd "$E2E_TMP"
python3 - <<'PY'
left = bytes(([0xFF] * 8 + [0] * 8) * 64)
right = bytes(([0] * 8 + [0xFF] * 8) * 64)
open('left.bin', 'wb').write(left)
open('right.bin', 'wb').write(right)
PY
# Ten frames of the left half, then the right half for good.
printf 'serve 10\ndisplay right.bin\n' >change.txt

full=$(printf '\u2588%.0s' $(seq 64))
blank=$(printf ' %.0s' $(seq 64))
# The picture is 128 columns wide, centred in 140: 6 columns from the edge.
# (The pane is read without its trailing blanks.)
leftHalf="      $full"
rightHalf="      $blank$full"

# watch_in_pane ARGS...: starts the simulated calculator and korvex watch ARGS
# in a 140x40 pane (1 x 2 pixels a character: 128 columns), with the
# terminal's modes kept before and after and the exit status.
watch_in_pane() {
  e2e_fresh_server
  rm -f status.txt before.txt after.txt
  e2e_spawn sim "$bin/zq47sim" --cable cable --display left.bin --script change.txt --quiet
  cat >run.sh <<SCRIPT
cd "$E2E_TMP"
echo shell-screen
stty -g >before.txt
LC_ALL=C.UTF-8 TERM=xterm-256color KORVEX_LPT1=cable:$E2E_TMP/cable "$korvex" watch $* 2>err.txt
echo \$? >status.txt
stty -g >after.txt
SCRIPT
  tmux -L "$E2E_SOCKET" -u -f /dev/null new-session -d -x 140 -y 40 -s e2e "bash $E2E_TMP/run.sh; sleep 30"
}

# ended HOW: watch ended with status 0 and gave the terminal back.
ended() {
  e2e_wait_file status.txt 10 || e2e_fail "$1: watch did not end"
  e2e_wait_file after.txt 5 || e2e_fail "$1: no modes after"
  [[ $(cat status.txt) == 0 ]] || e2e_fail "$1: status $(cat status.txt): $(cat err.txt)"
  [[ $(cat before.txt) == "$(cat after.txt)" ]] || e2e_fail "$1: the terminal's modes changed"
  e2e_screen | grep -q shell-screen || e2e_fail "$1: the shell's screen is not back"
  e2e_screen | grep -qF "$full" && e2e_fail "$1: the picture stayed on the shell's screen"
  e2e_stop "$sim"
}

watch_in_pane
e2e_wait_for "frames/s" 20
# The left half dark, the right half light, on every line of the picture.
lines=$(e2e_screen | grep -cxF "$leftHalf" || true)
[[ $lines == 32 ]] || e2e_fail "the dark left half shows on $lines lines, not 32: $(e2e_screen)"
# The display changes: the right half dark.
e2e_wait_for "$blank$full" 20
lines=$(e2e_screen | grep -cxF "$rightHalf" || true)
[[ $lines == 32 ]] || e2e_fail "the changed display shows on $lines lines, not 32"
e2e_screen | grep -q "link: answering" || e2e_fail "no link state: $(e2e_screen | tail -2)"
e2e_keys s
for ((i = 0; i < 50; i++)); do
  [[ -s SCREEN001.png ]] && break
  sleep 0.1
done
[[ -s SCREEN001.png ]] || e2e_fail "s saved no SCREEN001.png: $(e2e_screen | tail -1)"
# The calculator goes away: the last frame stays and the line says why; it
# comes back (showing the left half again) and watching goes on.
e2e_stop "$sim"
e2e_wait_for "did not answer in time" 20
lines=$(e2e_screen | grep -cxF "$rightHalf" || true)
[[ $lines == 32 ]] || e2e_fail "the last frame did not stay: $lines lines"
e2e_spawn sim "$bin/zq47sim" --cable cable --display left.bin --quiet
e2e_wait_for "link: answering" 20
for ((i = 0; i < 100; i++)); do
  lines=$(e2e_screen | grep -cxF "$leftHalf" || true)
  [[ $lines == 32 ]] && break
  sleep 0.1
done
[[ $lines == 32 ]] || e2e_fail "watching did not go on: $(e2e_screen)"
e2e_keys q
ended "q"

watch_in_pane
e2e_wait_for "frames/s" 20
e2e_keys Escape
ended "Esc"

watch_in_pane --frames 3
ended "--frames 3"
