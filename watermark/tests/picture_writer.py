# Test pictures written without the decoders under test: BMP of every depth, PPM (for cjpeg),
# PNG (zlib of Python, with pHYs) and GIF (literal LZW codes). Usage: KIND PATH.
# A 16 x 16 image in four quadrants: red top-left, green top-right, blue bottom-left, white
# bottom-right; 1-bit pictures are black on the left, white on the right. 300 dpi where the
# format names a resolution; "pngalpha" makes the bottom-left quadrant transparent; "pnghuge" is a
# whole-looking PNG that says 30000 x 30000 (past the decoders' bound) over a few rows; "pngwhite"
# is a whole white PNG of SIDE x SIDE pixels (the third argument), small on disk however large.
import struct, sys, zlib

kind, path = sys.argv[1], sys.argv[2]
W = H = 16
PPM = 11811
RED, GREEN, BLUE, WHITE, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)

def colour(x, y):
    if kind == 'bmp1':
        return BLACK if x < W // 2 else WHITE
    if y < H // 2:
        return RED if x < W // 2 else GREEN
    return BLUE if x < W // 2 else WHITE

PALETTE = [RED, GREEN, BLUE, WHITE] if kind != 'bmp1' else [BLACK, WHITE]

def bmp(depth):
    stride = (depth * W + 31) // 32 * 4
    table = b''
    if depth <= 8:
        table = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    rows = b''
    for y in range(H - 1, -1, -1):
        row = bytearray(); bits = 0; nbits = 0
        for x in range(W):
            c = colour(x, y)
            if depth == 24: row += bytes((c[2], c[1], c[0]))
            elif depth == 32: row += bytes((c[2], c[1], c[0], 0))
            elif depth == 16: row += struct.pack('<H', (c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3))
            else:
                bits = (bits << depth) | PALETTE.index(c); nbits += depth
                if nbits == 8: row.append(bits); bits = 0; nbits = 0
        rows += bytes(row) + b'\0' * (stride - len(row))
    used = len(PALETTE) if depth <= 8 else 0
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, depth, 0, len(rows), PPM, PPM, used, 0)
    offset = 14 + len(info) + len(table)
    return b'BM' + struct.pack('<IHHI', offset + len(rows), 0, 0, offset) + info + table + rows

def chunk(tag, data):
    return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)

def png(alpha):
    raw = b''
    for y in range(H):
        raw += b'\0'
        for x in range(W):
            c = colour(x, y)
            raw += bytes(c) + (bytes((0 if (x < W // 2 and y >= H // 2) else 255,)) if alpha else b'')
    ihdr = struct.pack('>IIBBBBB', W, H, 8, 6 if alpha else 2, 0, 0, 0)
    phys = struct.pack('>IIB', PPM, PPM, 1)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'pHYs', phys) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))

def gif():
    # A 128-entry table, so that codes start 8 bits wide; a clear code every 100 literals keeps
    # them at 8 bits.
    table = PALETTE + [BLACK] * (128 - len(PALETTE))
    clear, end = 128, 129
    codes = [clear]
    for y in range(H):
        for x in range(W):
            if (len(codes) - 1) % 101 == 100: codes.append(clear)
            codes.append(PALETTE.index(colour(x, y)))
    codes.append(end)
    data = bytearray(); acc = 0; nacc = 0
    for c in codes:
        acc |= c << nacc; nacc += 8
        while nacc >= 8: data.append(acc & 255); acc >>= 8; nacc -= 8
    if nacc: data.append(acc & 255)
    blocks = b''.join(bytes((len(data[i:i + 255]),)) + bytes(data[i:i + 255]) for i in range(0, len(data), 255))
    return (b'GIF89a' + struct.pack('<HHBBB', W, H, 0xF6, 0, 0) + b''.join(bytes(c) for c in table) +
            b',' + struct.pack('<HHHHB', 0, 0, W, H, 0) + bytes((7,)) + blocks + b'\0;')

if kind.startswith('bmp'): out = bmp(int(kind[3:]))
elif kind == 'ppm': out = b'P6 %d %d 255\n' % (W, H) + b''.join(bytes(colour(x, y)) for y in range(H) for x in range(W))
elif kind == 'png': out = png(False)
elif kind == 'pngalpha': out = png(True)
elif kind == 'gif': out = gif()
elif kind == 'pnghuge':
    ihdr = struct.pack('>IIBBBBB', 30000, 30000, 8, 2, 0, 0, 0)
    out = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(b'\0' * 90001 * 4)) +
           chunk(b'IEND', b''))
elif kind == 'pngwhite':
    side = int(sys.argv[3])
    packer = zlib.compressobj(9)
    row = b'\0' + b'\xff' * (3 * side)
    idat = b''.join(packer.compress(row) for _ in range(side)) + packer.flush()
    ihdr = struct.pack('>IIBBBBB', side, side, 8, 2, 0, 0, 0)
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', idat) + chunk(b'IEND', b'')
else: sys.exit('unknown kind ' + kind)
open(path, 'wb').write(out)
