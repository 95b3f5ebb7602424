# A reader of DEVMODE files written on its own from the layout, for the tests of
# `tlmhost devmode show`: prints what it finds in the same lines the command shows, and makes
# the DEVMODEs the tests merge (another driver's, and a changed copy of one of the driver's).
import struct
import sys
import zlib

PUBLIC_SIZE = 220
PART_SIZE = 5956
PART_SIGNATURE = 0x544C4E31
DRIVERS = {0x55444254: ("unidrvui.dll", 128, 8, 12, 114), 0x53444254: ("ps5ui.dll", 32, 12, 16, 8)}


def u16(data, offset, chars):
    text = data[offset:offset + 2 * chars].decode("utf-16-le")
    return text.split("\0", 1)[0]


def plug_in_part(data, size, extra):
    base = data[size:size + extra]
    for field, least in ((114, 116), (8, 10)):
        if extra <= least:
            continue
        offset = struct.unpack_from("<H", base, field)[0]
        if offset == 0 or offset + 12 >= extra or offset + PART_SIZE > extra:
            continue
        part = base[offset:offset + PART_SIZE]
        if struct.unpack_from("<II", part, 0) == (PART_SIZE, PART_SIGNATURE):
            return offset, part
    return None, None


def read(path):
    data = open(path, "rb").read()
    size, extra, fields = struct.unpack_from("<HHI", data, 68)
    assert size == PUBLIC_SIZE and size + extra == len(data), (size, extra, len(data))
    out = ["devmode\tsize\t%d" % len(data), "public\tdmDeviceName\t" + u16(data, 0, 32),
           "public\tdmSize\t%d" % size, "public\tdmDriverExtra\t%d" % extra, "public\tdmFields\t0x%08X" % fields]
    names = ["dmOrientation", "dmPaperSize", "dmPaperLength", "dmPaperWidth", "dmScale", "dmCopies",
             "dmDefaultSource", "dmPrintQuality"]
    for i, name in enumerate(names):
        out.append("public\t%s\t%d" % (name, struct.unpack_from("<h", data, 76 + 2 * i)[0]))
    for i, name in enumerate(["dmColor", "dmDuplex", "dmYResolution", "dmTTOption", "dmCollate"]):
        out.append("public\t%s\t%d" % (name, struct.unpack_from("<h", data, 92 + 2 * i)[0]))
    out.append("public\tdmFormName\t" + u16(data, 102, 32))
    out.append("public\tdmICMMethod\t%d" % struct.unpack_from("<I", data, 188)[0])
    signature, psize, version = struct.unpack_from("<IHH", data, size)
    module, length, size_at, options_at, offset_at = DRIVERS[signature]
    assert psize == length and version == 1
    out += ["driver\tmodule\t" + module, "driver\tsize\t%d" % length,
            "driver\tplug-in size\t%d" % struct.unpack_from("<I", data, size + size_at)[0],
            "driver\tplug-in offset\t%d" % struct.unpack_from("<H", data, size + offset_at)[0]]
    offset, part = plug_in_part(data, size, extra)
    if part is None:
        return out + ["plugin\tnone"]
    crc, count = struct.unpack_from("<IH", part, 56)
    valid = (crc == 0 and count == 0) or zlib.crc32(part[60:PART_SIZE]) == crc
    out += ["plugin\toffset\t%d" % offset, "plugin\tcrc\t0x%08X" % crc, "plugin\tcount\t%d" % count,
            "plugin\tvalid\t" + ("yes" if valid else "no")]
    at = 62
    for _ in range(count if valid else 0):
        pid, n = struct.unpack_from("<HH", part, at)
        out.append("plugin\tproperty\t%d\t%d\t%s" % (pid, n, part[at + 4:at + 4 + n].hex().upper()))
        at += 4 + n
    return out


def write_part(properties):
    body = struct.pack("<H", len(properties))
    for pid, value in sorted(properties):
        body += struct.pack("<HH", pid, len(value)) + value
    body = body.ljust(PART_SIZE - 60, b"\0")
    return struct.pack("<IIII", PART_SIZE, PART_SIGNATURE, 1, 5900) + bytes(40) + \
        struct.pack("<I", zlib.crc32(body)) + body


def foreign(path):
    # Another driver's DEVMODE: an older public part (156 bytes), landscape, two copies, and as
    # its whole driver-extra area a part of the plug-in holding property 22.
    public = bytearray(156)
    struct.pack_into("<HHHHI", public, 64, 0x0320, 1, 156, PART_SIZE, 0x00000101)
    struct.pack_into("<hhhhhh", public, 76, 2, 0, 0, 0, 0, 2)
    open(path, "wb").write(bytes(public) + write_part([(22, "eth0".encode("utf-16-le"))]))


def changed(source, path):
    # The driver's own DEVMODE, landscape, its second feature at its second option, and its
    # plug-in part given property 19 (an ICM method) under a fresh CRC.
    data = bytearray(open(source, "rb").read())
    size, extra = struct.unpack_from("<HH", data, 68)
    struct.pack_into("<h", data, 76, 2)
    signature = struct.unpack_from("<I", data, size)[0]
    options_at = DRIVERS[signature][3]
    data[size + options_at + 1] = 1
    offset, _ = plug_in_part(bytes(data), size, extra)
    data[size + offset:size + offset + PART_SIZE] = write_part([(19, struct.pack("<I", 3))])
    open(path, "wb").write(bytes(data))


def full(source, path):
    # The driver's own DEVMODE whose plug-in part is filled to its last byte by one valid property
    # (id 100) that no setting of the driver uses.
    data = bytearray(open(source, "rb").read())
    size, extra = struct.unpack_from("<HH", data, 68)
    offset, _ = plug_in_part(bytes(data), size, extra)
    data[size + offset:size + offset + PART_SIZE] = write_part([(100, b"\x5A" * (PART_SIZE - 62 - 4))])
    open(path, "wb").write(bytes(data))


def addressed(source, path, kind):
    # The driver's own DEVMODE whose plug-in part names the device's address 10.1.2.3 (property 14)
    # as an address of the kind given (property 15).
    data = bytearray(open(source, "rb").read())
    size, extra = struct.unpack_from("<HH", data, 68)
    offset, _ = plug_in_part(bytes(data), size, extra)
    data[size + offset:size + offset + PART_SIZE] = write_part(
        [(14, "10.1.2.3".encode("utf-16-le")), (15, struct.pack("<I", int(kind)))])
    open(path, "wb").write(bytes(data))


if __name__ == "__main__":
    if sys.argv[1] == "read":
        print("\n".join(read(sys.argv[2])))
    elif sys.argv[1] == "foreign":
        foreign(sys.argv[2])
    elif sys.argv[1] == "addressed":
        addressed(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "full":
        full(sys.argv[2], sys.argv[3])
    else:
        changed(sys.argv[2], sys.argv[3])
