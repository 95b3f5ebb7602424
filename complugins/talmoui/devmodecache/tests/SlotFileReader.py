# A reader of the second DEVMODE cache level's slot file written on its own from the layout:
# for each slot of a given record size it prints the slot number, record hash and time of the
# header, whether the hash recomputed over the record agrees, and the DEVMODE's copies and name.
# Usage: SlotFileReader.py FILE DEVMODE-SIZE
import struct
import sys
import zlib

PART_SIZE = 5956
PART_SIGNATURE = 0x544C4E31
HEADER = 12


def hash32(data):
    if not data:
        return 0
    h = 0
    for byte in data:
        h = ((h << 4) + byte) & 0xFFFFFFFF
        g = h & 0xF0000000
        if g:
            h ^= g >> 24
        h &= ~g & 0xFFFFFFFF
    mixed = zlib.crc32(data) ^ h
    return mixed or 1


def used_part_size(devmode):
    size, extra = struct.unpack_from("<HH", devmode, 68)
    if size + extra != len(devmode) or extra < 116:
        return None
    offset = struct.unpack_from("<H", devmode, size + 114)[0]
    start = size + offset
    if offset == 0 or start + PART_SIZE > len(devmode):
        return None
    if struct.unpack_from("<II", devmode, start) != (PART_SIZE, PART_SIGNATURE):
        return None
    count = struct.unpack_from("<H", devmode, start + 60)[0]
    at = 62
    for _ in range(count):
        length = struct.unpack_from("<H", devmode, start + at + 2)[0]
        at += 4 + length
    return at


def main(path, length):
    data = open(path, "rb").read()
    record = length + HEADER
    for slot in range(len(data) // record):
        chunk = bytearray(data[slot * record:(slot + 1) * record])
        if not any(chunk):
            continue
        number, stored, when = struct.unpack_from("<III", chunk, 0)
        devmode = bytes(chunk[HEADER:])
        used = used_part_size(devmode)
        covered = length - (PART_SIZE - used) if used is not None else length
        struct.pack_into("<I", chunk, 4, 0)
        valid = hash32(bytes(chunk[:HEADER + covered])) == stored
        copies = struct.unpack_from("<h", devmode, 86)[0]
        name = devmode[:64].decode("utf-16-le").split("\0", 1)[0]
        print("%d\t%d\t%08x\t%08x\t%s\t%d\t%s" % (slot, number, stored, when, "ok" if valid else "bad", copies, name))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
