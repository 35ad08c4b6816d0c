#!/usr/bin/env bash
# Command words whose output cannot be written: a full device, a file cut
# short by a file-size limit, a directory that cannot be read. Each run fails
# with exit status 1 and says why on standard error.
set -euo pipefail
korvex=$1
bin=$2
. "$(dirname "$0")/lib.bash"
e2e_setup
cd "$E2E_TMP"
mkdir data
"$bin/korvex_samples" data >/dev/null

# expect_failure TEXT COMMAND...: exit status 1 and TEXT on standard error.
expect_failure() {
  local text=$1 rc=0
  shift
  "$@" </dev/null 2>err.txt || rc=$?
  [[ $rc == 1 ]] || e2e_fail "$*: status $rc, not 1"
  grep -qF -- "$text" err.txt || e2e_fail "$*: said $(cat err.txt)"
}

expect_failure "korvex list: standard output: No space left on device" \
  sh -c '"$0" list --dir data >/dev/full' "$korvex"
expect_failure "korvex show: standard output: No space left on device" \
  sh -c '"$0" show data/DEMO.47g >/dev/full' "$korvex"
expect_failure "korvex list: standard output: No space left on device" \
  sh -c '"$0" list --help >/dev/full' "$korvex"

# A listing of 2800 numbers into a file of at most 1024 bytes (bash counts
# ulimit -f in KiB): the file is cut, and the run says so.
for ((i = 0; i < 2800; i++)); do printf '%d.5 ' $((i % 10)); done >numbers.txt
"$korvex" import numbers.txt --name BIG --list </dev/null >/dev/null
"$korvex" show BIG.47G </dev/null >whole.txt
(($(stat -c %s whole.txt) > 4096)) || e2e_fail "BIG.47G shows only $(stat -c %s whole.txt) bytes"
expect_failure "korvex show: standard output: File too large" \
  bash -c 'trap "" XFSZ; ulimit -f 1; exec "$0" show BIG.47G >cut.txt' "$korvex"
[[ $(stat -c %s cut.txt) == 1024 ]] || e2e_fail "cut.txt: $(stat -c %s cut.txt) bytes"
cmp -s cut.txt <(head -c 1024 whole.txt) || e2e_fail "cut.txt is not the start of the text"

# A directory that may be entered but not read, for a user the permission
# bits bind (root reads it anyway: then as the user nobody).
mkdir locked
cp data/DEMO.47g locked/
chmod 0111 locked
as_user=()
if [[ $(id -u) == 0 ]]; then
  chmod 0711 "$E2E_TMP"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if ((${#as_user[@]} == 0)) || command -v setpriv >/dev/null; then
  expect_failure "korvex list: the directory could not be read: Permission denied" \
    "${as_user[@]}" "$korvex" list --dir "$E2E_TMP/locked"
fi
chmod 0755 locked

echo "command_output_failures: ok"
