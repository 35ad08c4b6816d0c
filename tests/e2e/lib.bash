# Helpers for runs of the real binary in a tmux pane of 80x25.
# Sourced by the e2e scripts; not a test itself.

e2e_setup() {
  E2E_TMP=$(mktemp -d)
  E2E_SOCKET="korvex-e2e-$$"
  E2E_SERVERS=0
  E2E_PIDS=()
  E2E_MOUNTS=()
  # Every way out goes through the cleanup: the end of the script, a failed
  # command under set -e, e2e_fail, and a signal (a ctest time-out).
  trap e2e_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP
}

# e2e_spawn VAR COMMAND...: runs COMMAND in the background, stores its pid in
# VAR and stops it in the cleanup if it is still running then.
e2e_spawn() {
  local var=$1
  shift
  "$@" &
  E2E_PIDS+=("$!")
  printf -v "$var" '%s' "$!"
}

# Stops the processes started with e2e_spawn: SIGTERM, a second to end, then
# SIGKILL.
e2e_stop_spawned() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do e2e_stop "$pid"; done
  E2E_PIDS=()
}

# e2e_stop PID: stops one process started with e2e_spawn (SIGTERM, a second
# to end, then SIGKILL) and waits for it.
e2e_stop() {
  local pid=$1 i
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 10; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

e2e_cleanup() {
  e2e_stop_spawned
  local mount
  for mount in "${E2E_MOUNTS[@]}"; do
    mountpoint -q "$mount" 2>/dev/null || continue
    fusermount3 -u -z "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
  done
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  [[ -n ${E2E_KEEP:-} ]] || rm -rf "$E2E_TMP"
}

# e2e_fresh_server: ends the tmux server of the last pane, if any, and takes
# a socket of its own for the next e2e_start. A server told to end still
# closes for a moment after kill-server returns; a session started on its
# socket meanwhile ends with it ("server exited unexpectedly").
e2e_fresh_server() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  E2E_SERVERS=$((E2E_SERVERS + 1))
  E2E_SOCKET="korvex-e2e-$$-$E2E_SERVERS"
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

# e2e_wait_for_browse: waits until the finished status list is browsed. A
# row shows its result before the operation has ended, and the browse
# flushes keys typed before it reads one: its key bar is on the terminal
# only once it reads.
e2e_wait_for_browse() {
  e2e_wait_for "to view results"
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

# e2e_skip REASON: the test reports itself skipped (ctest's SKIP_RETURN_CODE).
e2e_skip() {
  echo "SKIP: $*"
  exit 77
}

# e2e_parport VAR BIN DIR TOOL-OPTIONS...: mounts the emulated parallel port
# (parport_fuse) on DIR, waits until DIR/parport0 is there and stores the
# tool's pid in VAR. Skips the test where the tool was not built or FUSE
# cannot be mounted here; the tool's own complaints go to DIR.log.
e2e_parport() {
  local var=$1 bin=$2 dir=$3 i pid
  shift 3
  [[ -x $bin/parport_fuse ]] || e2e_skip "parport_fuse was not built (libfuse3 not found)"
  [[ -c /dev/fuse && -r /dev/fuse && -w /dev/fuse ]] || e2e_skip "/dev/fuse is not usable here"
  mkdir -p "$dir"
  e2e_spawn pid "$bin/parport_fuse" "$@" "$dir" 2>"$dir.log"
  E2E_MOUNTS+=("$dir")
  for ((i = 0; i < 100; i++)); do
    [[ -e $dir/parport0 ]] && break
    if ! kill -0 "$pid" 2>/dev/null; then
      e2e_skip "FUSE cannot be mounted here: $(tr '\n' ' ' <"$dir.log")"
    fi
    sleep 0.05
  done
  [[ -e $dir/parport0 ]] || e2e_skip "FUSE mount did not appear: $(tr '\n' ' ' <"$dir.log")"
  printf -v "$var" '%s' "$pid"
}

# e2e_serial BIN DEVICE CABLE: makes DEVICE open as the emulated serial port
# (tools/emulated_serial, preloaded into korvex by e2e_serial_korvex) whose
# modem lines are CABLE's wires, and puts each of its modem-line changes in
# DEVICE.log. EMULATED_SERIAL_DELAY_US sets the time each modem-line call
# takes. Skips the test where the library was not built (the sanitizer
# build leaves it out).
e2e_serial() {
  local bin=$1 device=$2 cable=$3
  [[ -f $bin/libemulated_serial.so ]] ||
    e2e_skip "the emulated serial port was not built (left out of the sanitizer build)"
  E2E_SERIAL_LIB=$bin/libemulated_serial.so
  : >"$device"
  export EMULATED_SERIAL_PATH=$device EMULATED_SERIAL_CABLE=$cable EMULATED_SERIAL_LOG=$device.log
}

# e2e_serial_korvex KORVEX ARGS...: runs korvex with the emulated serial
# port preloaded.
e2e_serial_korvex() {
  LD_PRELOAD=$E2E_SERIAL_LIB "$@"
}

# e2e_send_first_group: from the main screen, sends the group file the Send
# screen's cursor starts on (the first, DEMO.47g of the samples) and comes
# back to the main screen.
e2e_send_first_group() {
  e2e_keys F1
  e2e_wait_for " Grouped "
  e2e_keys Enter
  e2e_wait_for "PHYSICS"
  # F1 with nothing marked sends the file under the cursor.
  e2e_keys F1
  e2e_wait_for "Done           "
  e2e_wait_for_browse
  e2e_keys Escape
  e2e_wait_for "F1-Xmit"
  e2e_keys Escape
  e2e_wait_for "F1-Send"
}

# e2e_data_section FILE: the data section of a variable file, after its
# 55-byte head and before its 2-byte checksum, in hex.
e2e_data_section() {
  local size
  size=$(stat -c %s "$1")
  tail -c +56 "$1" | head -c $((size - 57)) | od -An -tx1 | tr -d ' \n'
}

# e2e_memory_holds FILE DIR NAME...: the variables of FILE are the
# calculator's saved NAME.47? files in DIR, in turn, byte for byte.
e2e_memory_holds() {
  local sent=$1 dir=$2 got="" name file
  shift 2
  for name in "$@"; do
    file=$(find "$dir" -maxdepth 1 -iname "$name.47?" | head -1)
    [[ -n $file ]] || e2e_fail "the calculator has no $name: $(ls "$dir")"
    got+=$(e2e_data_section "$file")
  done
  [[ $(e2e_data_section "$sent") == "$got" ]] || e2e_fail "the calculator's memory differs from $sent"
}
