# Helpers for runs of the real binary in a tmux pane of 80x25.
# Sourced by the e2e scripts; not a test itself.

e2e_setup() {
  E2E_TMP=$(mktemp -d)
  E2E_SOCKET="korvex-e2e-$$"
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  [[ -n ${E2E_KEEP:-} ]] || rm -rf "$E2E_TMP"
}

# e2e_start COMMAND: runs COMMAND in a new 80x25 pane. The pane stays after the
# command ends so that its last screen can be read.
e2e_start() {
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s e2e "$1"
  tmux -L "$E2E_SOCKET" set-option -t e2e remain-on-exit on >/dev/null
}

e2e_screen() { tmux -L "$E2E_SOCKET" capture-pane -p -S -100 -t e2e; }

e2e_keys() { tmux -L "$E2E_SOCKET" send-keys -t e2e "$@"; }

# e2e_wait_for TEXT [SECONDS]: waits until TEXT is on the screen.
e2e_wait_for() {
  local text=$1 limit=${2:-20} i
  for ((i = 0; i < limit * 10; i++)); do
    if e2e_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for: $text" >&2
  e2e_screen >&2
  return 1
}

# e2e_wait_file FILE [SECONDS]
e2e_wait_file() {
  local file=$1 limit=${2:-20} i
  for ((i = 0; i < limit * 10; i++)); do
    [[ -s $file ]] && return 0
    sleep 0.1
  done
  echo "timed out waiting for $file" >&2
  e2e_screen >&2
  return 1
}

e2e_fail() {
  echo "FAIL: $*" >&2
  exit 1
}
