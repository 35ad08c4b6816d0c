#!/usr/bin/env bash
# Every print layout shown by `korvex show` with its standard output a pipe:
# reals, complex values, lists, vectors and matrices (real and complex),
# constants, strings, equations, programs (tokens and plain text), pictures,
# print-screen images, the graph databases of all four modes and the five
# ranges, with names holding every byte value 0 to 255, strings, plain-text
# programs and token texts holding every byte value, numbers with digits no
# calculator writes, and seeded random variables of every type. The bytes
# written are UTF-8 with no raw control byte: no C0 code but the line feed, no
# DEL, no C1 code.
set -euo pipefail
korvex=$1
bin=$2
. "$(dirname "$0")/lib.bash"
if ! command -v python3 >/dev/null; then
  echo "every_layout_shown: skipped (needs python3)"
  exit 0
fi
e2e_setup
cd "$E2E_TMP"
mkdir data samples

python3 - data <<'PY'
import random, struct, sys
out = sys.argv[1]
rng = random.Random(47)

def word(v): return struct.pack('<H', v)

# Reals: flags, exponent word 0xFC00 + e, 14 packed BCD digits.
def real(digits='31415926535898', exponent=0, negative=False):
    bcd = bytes(int(digits[i:i + 2], 16) for i in range(0, 14, 2))
    return bytes([0x80 if negative else 0]) + word((0xFC00 + exponent) & 0xFFFF) + bcd

REALS = [
    real(), real('10000000000000', 0, True), real('00000000000000'),
    real('99999999999999', 999), real('12345678901234', -999, True),
    real('50000000000000', 10), real('70000000000000', -3),
    # Digits and exponents no calculator writes: every nibble value, flag bits.
    bytes([0xFF, 0xFF, 0xFF]) + bytes([0xAB, 0xCD, 0xEF, 0xFA, 0xBC, 0xDE, 0xF0]),
    bytes([0x7F, 0x00, 0x00]) + bytes([0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x9A]),
    bytes(range(0x81, 0x8B)),
]
def anyreal(i): return REALS[i % len(REALS)]

# Names: the variables of the kind files take the byte values 0 to 255 in
# turn, eight at a time.
next_name = [0]
def name():
    start = next_name[0]
    next_name[0] += 8
    return bytes((start + i) % 256 for i in range(8))

def entry(vtype, data, nm=None):
    nm = name() if nm is None else nm
    return word(4 + len(nm)) + word(len(data)) + bytes([vtype, len(nm)]) + nm + word(len(data)) + data

def screen_entry(data):
    return word(3) + word(len(data)) + bytes([20]) + word(len(data)) + data

def write(fname, entries, comment=b'every layout'):
    section = b''.join(entries)
    assert 0 < len(section) and len(section) + 57 < 43000, fname
    image = b'**ZQ47**\x1a\x0c\x00' + comment.ljust(42, b'\0')[:42] + word(len(section)) + section
    image += word(sum(section) & 0xFFFF)
    open(f'{out}/{fname}', 'wb').write(image)

ALL = bytes(range(256))
TEXT = bytes(range(1, 256))

# Token streams: every code in order, every code followed by a zero (which
# ends the texts that run to a zero), each text-carrying token with every byte
# value in its text, counted and short names, and every system value index.
def token_streams():
    streams = [ALL, b''.join(bytes([t, 0]) for t in range(256))]
    for t in (0x2D, 0x44, 0xFF, 0xE0):
        streams.append(bytes([t]) + TEXT + b'\0' + b'\x6f' + bytes([t]) + b'\x6f')
    streams.append(bytes([0xE1, 0x12, 0x34, 0xFF]) + TEXT + b'\0')
    streams.append(bytes([0x32, 255]) + TEXT)
    streams.append(b''.join(bytes([c]) + bytes(range(0x80 + c, 0x80 + c + c - 0x32)) for c in range(0x33, 0x3B)))
    streams.append(b''.join(bytes([0x3E, 0x33, 0x41 + i]) for i in range(26)))
    streams.append(bytes([0x3B, 3]) + b'\x01\x7f\x9b' + bytes([0x3C, 2]) + b'\x0a\x0d')
    streams.append(b''.join(bytes([0x3D, i]) for i in range(64)))
    streams.append(bytes([0x6F] * 5) + bytes([0xD6] * 5))
    return streams

def tokens(t): return word(len(t)) + t

def real_list(values, complex_=False):
    step = 2 if complex_ else 1
    return word(len(values) // step) + b''.join(values)

def vector(values, complex_=False):
    step = 2 if complex_ else 1
    return bytes([0, len(values) // step]) + b''.join(values)

def matrix(rows, cols, values):
    return bytes([cols, rows]) + b''.join(values)

numbers = []
for i in range(len(REALS)):
    numbers.append(entry(0, anyreal(i)))            # real
    numbers.append(entry(1, anyreal(i) + anyreal(i + 3)))  # complex
    numbers.append(entry(8, anyreal(i + 1)))        # real constant
    numbers.append(entry(9, anyreal(i + 2) + anyreal(i + 5)))  # complex constant
write('NUMBERS.47G', numbers)

lists = [
    entry(4, real_list([])), entry(5, real_list([], True)),
    entry(4, real_list([anyreal(i) for i in range(40)])),
    entry(5, real_list([anyreal(i) for i in range(40)], True)),
    entry(2, vector([])), entry(3, vector([], True)),
    entry(2, vector([anyreal(i) for i in range(3)])),
    entry(3, vector([anyreal(i) for i in range(6)], True)),
    entry(2, vector([anyreal(i) for i in range(30)])),
    entry(6, matrix(0, 0, [])),
    entry(6, matrix(3, 4, [anyreal(i) for i in range(12)])),
    entry(7, matrix(2, 3, [anyreal(i) for i in range(12)])),
    entry(6, matrix(1, 12, [anyreal(i) for i in range(12)])),
]
write('LISTS.47G', lists)

texts = [entry(12, word(0)), entry(12, word(256) + ALL), entry(12, word(512) + ALL + ALL[::-1])]
texts += [entry(10, tokens(t)) for t in token_streams()]
texts += [entry(10, tokens(b''))]
write('TEXTS.47G', texts)

programs = [entry(18, tokens(t)) for t in token_streams() if t[0] != 0]
programs += [entry(18, tokens(b'\0' + ALL + ALL)), entry(18, tokens(b'\0')), entry(18, tokens(b''))]
write('PROGRAMS.47G', programs)

def bitmap(n):
    return bytes(rng.randrange(256) for _ in range(n))
images = [entry(17, word(1008) + bitmap(1008)), entry(17, word(1008) + bytes(1008)),
          entry(17, word(1008) + b'\xff' * 1008), screen_entry(bitmap(1024)),
          screen_entry(b'\xff' * 1024)]
write('IMAGES.47G', images)

SETTINGS = {13: 6, 14: 9, 15: 9, 16: 11}
graphs = []
streams = token_streams()
for vtype, count in SETTINGS.items():
    for flags in (0x00, 0x7F, 0xFF, 0x55):
        data = bytes([0, 0, flags]) + b''.join(anyreal(i + flags) for i in range(count))
        if vtype == 16:
            data += bytes([flags & 0x2F, (flags + 0x11) & 0x2F])
        functions = []
        for k, stream in enumerate(streams[:6]):
            f = bytes([(k + 1) | (0x80 if k % 2 else 0)]) + tokens(stream)
            if vtype == 15:
                f += tokens(streams[-1 - k])
            if vtype == 16:
                f += b'\xff' * 10 if k % 3 == 0 else anyreal(k)
            functions.append(f)
        data += bytes([len(functions)]) + b''.join(functions)
        graphs.append(entry(vtype, data))
write('GRAPHS.47G', graphs)

RANGE_BYTES = {23: 83, 24: 93, 25: 93, 26: 115, 27: 132}
ranges = []
for vtype, size in RANGE_BYTES.items():
    first = 2 if vtype == 27 else 3
    data = bytes([0, 0, 0])[:first] + b''.join(anyreal(i + vtype) for i in range((size - first) // 10 + 1))
    ranges.append(entry(vtype, data[:size].ljust(size, b'\0')))
write('RANGES.47G', ranges)

# Whatever bytes are left of the 256 name values, and a name of every length.
names = []
while next_name[0] < 256:
    names.append(entry(0, anyreal(next_name[0])))
names += [entry(0, REALS[0], ALL[i:i + n]) for n in range(9) for i in (0, 0x7F, 0x9B, 0xF8)]
write('NAMES.47G', names)

# One file of a single variable per kind, shown through the first entry.
single = {'P': programs[0], 'M': lists[10], 'D': graphs[3], 'L': lists[2], 'V': lists[6],
          'N': numbers[0], 'C': numbers[1], 'E': texts[3], 'K': numbers[2], 'I': images[0],
          'R': ranges[4], 'S': texts[1]}
for letter, e in single.items():
    write(f'ONE.47{letter}', [e])

# Seeded random variables of every type with a layout, their data sized to fit
# the layout's counts, their bytes otherwise random.
def rand(n): return bytes(rng.randrange(256) for _ in range(n))
random_entries = []
for _ in range(4):
    n = rng.randrange(12)
    random_entries += [
        entry(0, rand(10), rand(8)), entry(1, rand(20), rand(8)),
        entry(4, word(n) + rand(10 * n), rand(8)), entry(5, word(n) + rand(20 * n), rand(8)),
        entry(2, bytes([rng.randrange(256), n]) + rand(10 * n), rand(8)),
        entry(3, bytes([rng.randrange(256), n]) + rand(20 * n), rand(8)),
        entry(6, bytes([n, 3]) + rand(30 * n), rand(8)),
        entry(7, bytes([2, n]) + rand(40 * n), rand(8)),
        entry(12, word(3 * n) + rand(3 * n), rand(8)),
        entry(10, word(20 * n) + rand(20 * n), rand(8)),
        entry(18, word(30 * n) + rand(30 * n), rand(8)),
        entry(17, word(1008) + rand(1008), rand(8)),
    ] + [entry(t, rand(size), rand(8)) for t, size in RANGE_BYTES.items()]
write('RANDOM.47G', random_entries)
PY

# The sample files of the program's own tool, but the backup, which has no
# printed form.
"$bin/korvex_samples" samples >/dev/null
rm -f samples/*.47b samples/*.47B

check_stream() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
try:
    text = data.decode('utf-8')
except UnicodeDecodeError as e:
    print('not UTF-8:', e)
    sys.exit(1)
bad = sorted({ord(c) for c in text if (ord(c) < 0x20 and c != '\n') or 0x7F <= ord(c) < 0xA0})
if bad:
    print('raw control characters: %s' % ', '.join('U+%04X' % c for c in bad))
    sys.exit(1)
print('%d bytes, %d lines, none a raw control byte' % (len(data), text.count('\n')))
PY
}

# The check itself must catch a control byte, a C1 code and broken UTF-8.
for sample in 'a\x1b[31mb\n' 'a\x7f\n' 'a\xc2\x9b\n' 'a\xc3\n' 'a\r\n'; do
  printf %b "$sample" >bad.txt
  if check_stream bad.txt >/dev/null; then e2e_fail "the scan missed $(od -c bad.txt | head -1)"; fi
done

for locale in C.UTF-8 C; do
  # Standard output a pipe, read by cat; the messages go elsewhere.
  set +e
  (cd data && LC_ALL=$locale "$korvex" show ./*.47* ../samples/*) 2>show.err | cat >show.out
  status=${PIPESTATUS[0]}
  set -e
  [[ $status == 0 ]] || { cat show.err >&2; e2e_fail "$locale: korvex show exit status $status"; }
  [[ ! -s show.err ]] || { cat show.err >&2; e2e_fail "$locale: korvex show wrote messages"; }
  # The image frame in box-drawing lines where the locale has them, in ASCII
  # in the C locale, whose output is ASCII through and through.
  frame="┌"
  [[ $locale == C ]] && frame="+----"
  for text in "Func Graph Database" "Pol Graph Database" "Param Graph Database" \
    "DifEq Graph Database" "PROGRAM:" "PrtScrn" "$frame" "ZRCL" "DifEq" "Initial Conditions" "[ [" "HELLO FROM KORVEX"; do
    grep -qF -- "$text" show.out || e2e_fail "$locale: \"$text\" missing from the output"
  done
  [[ -z ${E2E_SHOW:-} ]] || cat show.out >&2
  check_stream show.out || e2e_fail "$locale: raw control bytes in the output of korvex show"
  if [[ $locale == C ]]; then
    LC_ALL=C grep -q -P '[^\x00-\x7f]' show.out && e2e_fail "C: korvex show wrote bytes outside ASCII: $(LC_ALL=C grep -m 3 -n -P '[^\x00-\x7f]' show.out)"
    # The calculator's own symbols in their ASCII spellings.
    for text in "->" "E-"; do
      grep -qF -- "$text" show.out || e2e_fail "C: \"$text\" missing from the output"
    done
  fi
done
echo "every_layout_shown: ok"
