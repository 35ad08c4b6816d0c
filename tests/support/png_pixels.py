#!/ usr / bin / env python3
"""Reads 1-bit greyscale PNG files without the program's code: checks every
chunk's CRC, inflates the image data with zlib, undoes the row filters and
prints, for each file, one line:

    FILE WIDTH HEIGHT PPM_X PPM_Y DARK LEFT TOP RIGHT BOTTOM

PPM_X, PPM_Y the recorded pixels per metre (0 when none), DARK the number of
black pixels and LEFT TOP RIGHT BOTTOM the smallest box around them (-1 when
there is none). Exits 1 on a file it cannot read."""

import struct
import sys
import zlib


def fail(name, why):
    sys.stderr.write(f"{name}: {why}\n")
    sys.exit(1)


def read(name):
    with open(name, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(name, "no PNG signature")
    pos, header, ppm, idat = 8, None, (0, 0), b""
    while pos < len(data):
        if pos + 12 > len(data):
            fail(name, "truncated chunk")
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            fail(name, f"bad CRC in {kind!r}")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"pHYs":
            x, y, unit = struct.unpack(">IIB", body)
            if unit == 1:
                ppm = (x, y)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        fail(name, "no IHDR")
    width, height, depth, colour, _, _, interlace = header
    if depth != 1 or colour != 0 or interlace != 0:
        fail(name, "not a 1-bit greyscale image without interlace")
    raw = zlib.decompress(idat)
    stride = (width + 7) // 8
    if len(raw) != height * (stride + 1):
        fail(name, "image data of the wrong size")
    previous = bytearray(stride)
    dark, left, top, right, bottom = 0, -1, -1, -1, -1
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = row[i - 1] if i > 0 else 0
            b = previous[i]
            c = previous[i - 1] if i > 0 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[i] = (row[i] + pred) & 0xFF
            elif kind != 0:
                fail(name, f"unknown filter {kind}")
        previous = row
        for i, byte in enumerate(row):
            if byte == 0xFF:
                continue
            for bit in range(8):
                x = i * 8 + bit
                if x < width and not byte & (0x80 >> bit):  # a 0 bit is black
                    dark += 1
                    left = x if left < 0 else min(left, x)
                    right = max(right, x)
                    top = y if top < 0 else top
                    bottom = y
    print(name, width, height, ppm[0], ppm[1], dark, left, top, right, bottom)


for path in sys.argv[1:]:
    read(path)
