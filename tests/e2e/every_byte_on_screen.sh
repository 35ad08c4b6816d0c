#!/usr/bin/env bash
# Variable names and file comments holding every byte value 0 to 255, shown by
# korvex in the file list (comments) and in the status rows of a receive from
# zq47sim (names), in a UTF-8 locale and in the C locale: the bytes korvex writes to the terminal
# (recorded with script(1)) hold no raw control byte, only escape sequences,
# the line controls ncurses moves with, and printable text.
set -euo pipefail
korvex=$1
bin=$2
. "$(dirname "$0")/lib.bash"
if ! command -v python3 >/dev/null || ! command -v script >/dev/null; then
  echo "every_byte_on_screen: skipped (needs python3 and script)"
  exit 0
fi
e2e_setup
cd "$E2E_TMP"
mkdir data calc

# Seven group files whose comments hold the bytes 1-255 (a comment ends at
# its first zero byte), each with 32 variables whose names hold all 256 byte
# values between them.
python3 - data <<'PY'
import struct, sys
out = sys.argv[1]
def word(v): return struct.pack('<H', v)
real = bytes([0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0])
for f in range(7):
    comment = bytes(range(1 + 42 * f, min(256, 1 + 42 * (f + 1))))
    comment = comment.ljust(42, b'\0')
    section = b''
    for v in range(32):
        name = bytes((8 * v + i + f) % 256 for i in range(8))
        section += word(4 + 8) + word(len(real)) + bytes([0, 8]) + name + word(len(real)) + real
    image = b'**ZQ47**\x1a\x0c\x00' + comment + word(len(section)) + section
    image += word(sum(section) & 0xFFFF)
    open(f'{out}/BYTES{f}.47G', 'wb').write(image)
PY

# settled: waits until the pane has not changed for a second.
settled() {
  local before now i
  before=$(e2e_screen)
  for ((i = 0; i < 60; i++)); do
    sleep 1
    now=$(e2e_screen)
    [[ $now == "$before" ]] && return 0
    before=$now
  done
  e2e_fail "the screen never settled"
}

for locale in C.UTF-8 C; do
  rm -f out.raw status.txt
  e2e_fresh_server
  e2e_start "cd $E2E_TMP/data && LC_ALL=$locale TERM=xterm-256color KORVEX_LPT1=cable:$E2E_TMP/cable script -q -f -e -c $korvex $E2E_TMP/out.raw; echo \$? >$E2E_TMP/status.txt"
  e2e_wait_for "F10-Exit"
  e2e_keys F1
  e2e_wait_for " Grouped "
  e2e_keys Enter
  e2e_wait_for "BYTES6"
  # Through the list to its end and back: every file's comment is shown.
  for ((i = 0; i < 7; i++)); do e2e_keys Down; done
  for ((i = 0; i < 7; i++)); do e2e_keys Up; done
  settled
  e2e_keys Escape
  e2e_wait_for "F1-Send"
  # The calculator sends its memory, the variables of all seven files; the
  # names scroll by in the status rows. Esc in the file name dialog stores
  # nothing.
  e2e_stop_spawned
  e2e_spawn sim "$bin/zq47sim" --cable cable --dir data --send-all --quiet >sim.log 2>&1
  e2e_keys F2
  e2e_wait_for " to Grouped File "
  e2e_keys Enter
  e2e_wait_for "Please enter the filename" 60
  [[ -z ${E2E_SHOW:-} ]] || e2e_screen >&2
  e2e_keys Escape
  settled
  e2e_keys Escape
  e2e_wait_for "F1-Send"
  e2e_keys F10
  e2e_wait_for "Yes"
  e2e_keys y
  e2e_wait_file status.txt
  [[ $(cat status.txt) == 0 ]] || e2e_fail "$locale: korvex exit status $(cat status.txt)"

  python3 - out.raw "$locale" <<'PY' || e2e_fail "$locale: raw control bytes reached the terminal"
import re, sys
data = open(sys.argv[1], 'rb').read()
utf8 = sys.argv[2] != 'C'
# script(1) frames the recording with lines of its own.
if data.startswith(b'Script started'):
    data = data[data.index(b'\n') + 1:]
end = data.rfind(b'\nScript done')
if end >= 0:
    data = data[:end]
# Escape sequences: CSI, OSC (to BEL or ST), and the two-byte ones
# (charset selection, keypad modes, ...).
sequences = re.compile(rb'\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(\x07|\x1b\\)|'
                       rb'\x1b[()*+][0-9A-Za-z]|\x1b[ -/]*[0-~]')
text = sequences.sub(b'', data)
allowed = {0x07, 0x08, 0x09, 0x0A, 0x0D}
bad = [b for b in text if (b < 0x20 and b not in allowed) or b == 0x7F]
if not utf8:
    bad += [b for b in text if b >= 0x80]
else:
    try:
        decoded = text.decode('utf-8')
    except UnicodeDecodeError as e:
        print('not UTF-8:', e)
        sys.exit(1)
    bad += [ord(c) for c in decoded if 0x80 <= ord(c) < 0xA0]
if bad:
    print('%d raw control bytes, e.g. %s' % (len(bad), sorted(set(bad))[:20]))
    sys.exit(1)
print('%s: %d bytes written, none a raw control byte' % (sys.argv[2], len(data)))
PY
done
echo "every_byte_on_screen: ok"
