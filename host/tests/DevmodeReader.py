# A reader of DEVMODE files written on its own from the layout, for the tests of
# `tlmhost devmode show`: prints what it finds in the same lines the command shows, and makes
# the DEVMODEs the tests merge (another driver's, and a changed copy of one of the driver's).
import glob
import os
import struct
import subprocess
import sys
import tempfile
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
    out.append("public\tdmICMIntent\t%d" % struct.unpack_from("<I", data, 192)[0])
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


DICTIONARY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "datamodel", "datamodeldll",
                          "dictionaries", "tables")


def saved_in_devmode():
    # The names of the features the dictionary saves in the DEVMODE.
    names = []
    for path in glob.glob(os.path.join(DICTIONARY, "features", "*.tsv")):
        header = None
        for line in open(path, encoding="utf-8"):
            if line.startswith("#") or not line.strip():
                continue
            cells = line.rstrip("\n").split("\t")
            if header is None:
                header = cells
                if "saveInDevMode" not in header:
                    break
                continue
            column = header.index("saveInDevMode")
            if len(cells) > column and cells[column] == "SIDE_SAVE_IN_DEVMODE":
                names.append(cells[header.index("name")])
    return names


def dictionary_names(kind):
    # The feature or value numbers of the dictionary's tables with their names (first and last
    # named column: "feature name ..." and "value features syntax name").
    names = {}
    for path in glob.glob(os.path.join(DICTIONARY, kind, "*.tsv")):
        header = None
        for line in open(path, encoding="utf-8"):
            if line.startswith("#") or not line.strip():
                continue
            cells = line.rstrip("\n").split("\t")
            if header is None:
                header = cells
                continue
            if "name" not in header:
                break
            column = header.index("name")
            if cells[0].isdigit() and len(cells) > column:
                names[int(cells[0])] = cells[column]
    return names


class Walk:
    # A walk over attribute bytes: every read takes its bytes or fails on too few.
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("attribute bytes end early")
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def unpack(self, form):
        return struct.unpack("<" + form, self.take(struct.calcsize("<" + form)))[0]

    def text(self):
        return self.take(2 * self.unpack("h")).decode("utf-16-le")

    def done(self):
        return self.at >= len(self.data)


def read_id(walk):
    kind = walk.unpack("B")
    if kind in (2, 4, 6, 9):
        return kind, walk.unpack("i")
    if kind in (3, 5):
        return kind, walk.text()
    if kind == 7:
        walk.unpack("h")
        return kind, walk.unpack("i")
    if kind == 8:
        walk.unpack("h")
        return kind, walk.text()
    raise ValueError("identifier kind %d" % kind)


def read_value(walk, values):
    # (shown text, nested raw list or None); an option shows its value's name.
    kind = walk.unpack("B")
    unspecified = walk.unpack("B") != 0
    nested = None
    if kind == 2:
        id_kind, number = read_id(walk)
        shown = values.get(number, str(number)) if id_kind == 4 else str(number)
    elif kind == 3:
        shown = str(walk.unpack("i"))
    elif kind == 4:
        shown = walk.text()
    elif kind == 5:
        shown = "true" if walk.unpack("B") else "false"
    elif kind in (6, 7):
        shown = "%d-%d" % (walk.unpack("i"), walk.unpack("i"))
    elif kind == 8:
        # Thousandths of a millimetre on the wire; shown in hundredths, as settings show them.
        shown = str(walk.unpack("i") // 10)
    elif kind == 9:
        shown = "%dx%d" % (walk.unpack("i"), walk.unpack("i"))
        walk.unpack("h")
    elif kind == 10:
        walk.take(walk.unpack("I"))
        shown = "(data)"
    elif kind == 11:
        walk.unpack("B")
        nested = walk.take(walk.unpack("I"))
        shown = "(list)"
    elif kind == 12:
        shown = str(walk.unpack("q"))
    else:
        raise ValueError("value type %d" % kind)
    return ("(unspecified)" if unspecified else shown), nested


def raw_list(data):
    walk = Walk(data)
    if walk.take(4) != b"ABRL":
        raise ValueError("no raw list")
    return walk


def list_records(data, parent, features, values, out):
    walk = raw_list(data)
    while not walk.done():
        id_kind, number = read_id(walk)
        shown, nested = read_value(walk, values)
        name = features.get(number, str(number)) if id_kind == 2 else str(number)
        path = parent + "/" + name if parent else name
        out.append("state\t%s\t%s" % (path, shown))
        if nested is not None:
            list_records(nested, path, features, values, out)


def uncompressed(body):
    # The compressed buffer: a cabinet, then the 13-byte footer ending in "COM5"; the cabinet is
    # unpacked by cabextract, not by the package's own cabinet code.
    if len(body) < 13 or body[-4:] != b"COM5" or body[-13] != 2:
        raise ValueError("no compressed buffer")
    size = struct.unpack(">i", body[-8:-4])[0]
    with tempfile.TemporaryDirectory() as folder:
        cabinet = os.path.join(folder, "state.cab")
        open(cabinet, "wb").write(body[:-13])
        data = subprocess.run(["cabextract", "-q", "-p", cabinet], check=True, stdout=subprocess.PIPE).stdout
    if len(data) != size:
        raise ValueError("the cabinet holds %d bytes, the footer says %d" % (len(data), size))
    return data


def state(path):
    # The document settings of the data model (name space 1) that the plug-in part's property 1
    # holds, a line each: state, the setting's path by feature names, its value.
    data = open(path, "rb").read()
    size, extra = struct.unpack_from("<HH", data, 68)
    _, part = plug_in_part(data, size, extra)
    if part is None:
        return ["state\tnone"]
    count = struct.unpack_from("<H", part, 60)[0]
    at, held = 62, None
    for _ in range(count):
        pid, n = struct.unpack_from("<HH", part, at)
        if pid == 1:
            held = part[at + 4:at + 4 + n]
        at += 4 + n
    if held is None:
        return ["state\tnone"]
    length, form = struct.unpack_from("<II", held, 0)
    assert length == 16 and form == 0x20070001, (length, form)
    spaces = Walk(uncompressed(held[16:]))
    assert spaces.take(4) == b"ABNS"
    spaces.take(8)
    assert spaces.take(4) == b"ABIL"
    features, values = dictionary_names("features"), dictionary_names("values")
    out = []
    records = raw_list(spaces.data[spaces.at:])
    while not records.done():
        _, space = read_id(records)
        _, nested = read_value(records, values)
        if space == 1 and nested is not None:
            list_records(nested, "", features, values, out)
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
    elif sys.argv[1] == "state":
        print("\n".join(state(sys.argv[2])))
    elif sys.argv[1] == "saved":
        print("\n".join(sorted(saved_in_devmode())))
    elif sys.argv[1] == "foreign":
        foreign(sys.argv[2])
    elif sys.argv[1] == "addressed":
        addressed(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "full":
        full(sys.argv[2], sys.argv[3])
    else:
        changed(sys.argv[2], sys.argv[3])
