#!/usr/bin/env python3
"""Independent reader and writer of the attribute-bytes encoding, written from the byte layout.

  abdecode.py decode KIND FILE   prints the item at the start of FILE as compact JSON and the
                                 number of bytes it took: {"item": ..., "used": n}
  abdecode.py encode KIND JSON OUT  writes the item described by the JSON file JSON into OUT
  abdecode.py decode-all KIND FILE     reads items back to back until the bytes end, one JSON
                                       line each: {"item": ..., "used": n}
  abdecode.py encode-all KIND JSONL OUT  writes one item per line of JSONL, back to back

KIND is id, value, record or abrl (and for decoding also abil, abns or persistent). Lengths that do not fit the bytes end with exit status 2.
"""
import json
import struct
import sys

ID_KINDS = {2: "feature", 3: "newfeature", 4: "value", 5: "newvalue", 6: "listofvaluesitem",
            7: "capability", 8: "newcapability", 9: "namespace"}
VALUE_TYPES = {2: "option", 3: "integer", 4: "string", 5: "boolean", 6: "range", 7: "rangeofdimension",
               8: "dimension", 9: "resolution", 10: "datablob", 11: "list", 12: "datetime"}
NUMBER_IDS = ("feature", "value", "listofvaluesitem", "namespace")


class Short(Exception):
    pass


class Reader:
    def __init__(self, data, pos=0, end=None):
        self.data, self.pos = data, pos
        self.end = len(data) if end is None else end

    def take(self, n):
        if n < 0 or self.pos + n > self.end:
            raise Short("need %d bytes at %d" % (n, self.pos))
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def unpack(self, fmt):
        return struct.unpack("<" + fmt, self.take(struct.calcsize("<" + fmt)))[0]

    def text(self):
        count = self.unpack("h")
        if count < 0:
            raise Short("negative count")
        return self.take(2 * count).decode("utf-16-le", "surrogatepass")


def read_id(r):
    kind = r.unpack("B")
    name = ID_KINDS.get(kind)
    if name is None:
        raise ValueError("unknown identifier kind %d" % kind)
    if name in NUMBER_IDS:
        return {"kind": name, "number": r.unpack("i")}
    if name in ("newfeature", "newvalue"):
        return {"kind": name, "name": r.text()}
    ctype = r.unpack("h")
    if name == "capability":
        return {"kind": name, "feature": r.unpack("i"), "type": ctype}
    return {"kind": name, "name": r.text(), "type": ctype}


def read_value(r):
    vtype = r.unpack("B")
    name = VALUE_TYPES.get(vtype)
    if name is None:
        raise ValueError("unknown value type %d" % vtype)
    out = {"type": name, "specified": r.unpack("B") == 0}
    if name == "option":
        out["id"] = read_id(r)
    elif name == "integer":
        out["value"] = r.unpack("i")
    elif name == "string":
        out["value"] = r.text()
    elif name == "boolean":
        out["value"] = r.unpack("B") != 0
    elif name in ("range", "rangeofdimension"):
        out["value"] = [r.unpack("i"), r.unpack("i")]
    elif name == "dimension":
        out["value"] = r.unpack("i")
    elif name == "resolution":
        feed, cross, units = r.unpack("i"), r.unpack("i"), r.unpack("h")
        out["value"] = {"crossfeed": cross, "feed": feed, "units": units}
    elif name == "datablob":
        out["value"] = r.take(r.unpack("i")).hex().upper()
    elif name == "list":
        out["kindOfList"] = r.unpack("B")
        length = r.unpack("I")
        nested = r.take(length)
        out["records"] = read_abrl(Reader(nested))
    elif name == "datetime":
        out["value"] = r.unpack("q")
    return out


def read_record(r):
    return {"id": read_id(r), "value": read_value(r)}


def read_abrl(r):
    if r.take(4) != b"ABRL":
        raise ValueError("no ABRL signature")
    records = []
    while r.pos < r.end:
        records.append(read_record(r))
    return records


def pack_text(s):
    units = s.encode("utf-16-le", "surrogatepass")
    return struct.pack("<h", len(units) // 2) + units


def write_id(d):
    kind = {v: k for k, v in ID_KINDS.items()}[d["kind"]]
    out = struct.pack("<B", kind)
    if d["kind"] in NUMBER_IDS:
        return out + struct.pack("<i", d["number"])
    if d["kind"] in ("newfeature", "newvalue"):
        return out + pack_text(d["name"])
    out += struct.pack("<h", d["type"])
    if d["kind"] == "capability":
        return out + struct.pack("<i", d["feature"])
    return out + pack_text(d["name"])


def write_value(d):
    vtype = {v: k for k, v in VALUE_TYPES.items()}[d["type"]]
    out = struct.pack("<BB", vtype, 0 if d.get("specified", True) else 1)
    t, v = d["type"], d.get("value")
    if t == "option":
        return out + write_id(d["id"])
    if t in ("integer", "dimension"):
        return out + struct.pack("<i", v)
    if t == "string":
        return out + pack_text(v)
    if t == "boolean":
        return out + struct.pack("<B", 1 if v else 0)
    if t in ("range", "rangeofdimension"):
        return out + struct.pack("<ii", v[0], v[1])
    if t == "resolution":
        return out + struct.pack("<iih", v["feed"], v["crossfeed"], v["units"])
    if t == "datablob":
        blob = bytes.fromhex(v)
        return out + struct.pack("<i", len(blob)) + blob
    if t == "list":
        nested = write_abrl(d["records"])
        return out + struct.pack("<BI", d.get("kindOfList", 0), len(nested)) + nested
    if t == "datetime":
        return out + struct.pack("<q", v)
    raise ValueError(t)


def write_record(d):
    return write_id(d["id"]) + write_value(d["value"])


def write_abrl(records):
    return b"ABRL" + b"".join(write_record(x) for x in records)


READERS = {"id": read_id, "value": read_value, "record": read_record,
           "abrl": lambda r: read_abrl(r)}
WRITERS = {"id": write_id, "value": write_value, "record": write_record,
           "abrl": lambda d: write_abrl(d["records"] if isinstance(d, dict) else d)}


# Containers built on the lists: the indexed list ("ABIL"), the name-space set ("ABNS") and the
# persistent state data (16-byte header, then a compressed buffer whose content is an "ABNS").

def read_abil(r):
    if r.take(4) != b"ABIL":
        raise ValueError("no ABIL signature")
    return read_abrl(r)


def read_version(r):
    return [r.unpack("H") for _ in range(4)]


def read_abns(r):
    if r.take(4) != b"ABNS":
        raise ValueError("no ABNS signature")
    version = read_version(r)
    spaces = {}
    for record in read_abil(r):
        if record["id"]["kind"] != "namespace" or record["value"]["type"] != "list":
            raise ValueError("not a name-space record")
        spaces[str(record["id"]["number"])] = record["value"]["records"]
    return {"version": version, "namespaces": spaces}


def inflate_mszip_cabinet(cab):
    """The bytes of the single folder of an in-memory cabinet compressed with MSZIP."""
    import zlib
    if cab[:4] != b"MSCF":
        raise ValueError("no cabinet")
    folders, flags = struct.unpack_from("<HxxH", cab, 26)
    pos = 36
    folder_reserve = data_reserve = 0
    if flags & 4:
        header_reserve, folder_reserve, data_reserve = struct.unpack_from("<HBB", cab, pos)
        pos += 4 + header_reserve
    for bit in (1, 2):  # previous and next cabinet names and disks
        if flags & bit:
            for _ in range(2):
                pos = cab.index(b"\0", pos) + 1
    out = b""
    for f in range(folders):
        start, count, compress = struct.unpack_from("<IHH", cab, pos + f * (8 + folder_reserve))
        if compress & 0x0F != 1:
            raise ValueError("not MSZIP")
        at = start
        for _ in range(count):
            _, size, _ = struct.unpack_from("<IHH", cab, at)
            at += 8 + data_reserve
            block = cab[at:at + size]
            at += size
            if block[:2] != b"CK":
                raise ValueError("no CK block")
            d = zlib.decompressobj(-15, zdict=out[-32768:]) if out else zlib.decompressobj(-15)
            out += d.decompress(block[2:]) + d.flush()
    return out


def read_compressed_buffer(data):
    if len(data) < 13 or data[-4:] != b"COM5":
        raise ValueError("no COM5 footer")
    fmt = data[-13]
    param, size = struct.unpack(">ii", data[-12:-4])
    body = data[:-13]
    if fmt != 2:
        raise ValueError("not cabinet data")
    content = inflate_mszip_cabinet(body) if size else b""
    if len(content) != size:
        raise ValueError("size differs from the footer")
    return {"format": fmt, "parameter": param, "size": size}, content


def read_persistent(r):
    length, fmt = r.unpack("I"), r.unpack("I")
    if length != 16 or fmt != 0x20070001:
        raise ValueError("bad header")
    version = read_version(r)
    footer, content = read_compressed_buffer(r.take(r.end - r.pos))
    return {"version": version, "footer": footer, "abns": read_abns(Reader(content))}


READERS.update({"abil": read_abil, "abns": read_abns, "persistent": read_persistent})


def main(argv):
    if len(argv) == 4 and argv[1] == "decode":
        with open(argv[3], "rb") as f:
            data = f.read()
        r = Reader(data)
        try:
            item = READERS[argv[2]](r)
        except Short as e:
            print("short: %s" % e, file=sys.stderr)
            return 2
        print(json.dumps({"item": item, "used": r.pos}, sort_keys=True, separators=(",", ":")))
        return 0
    if len(argv) == 4 and argv[1] == "decode-all":
        with open(argv[3], "rb") as f:
            data = f.read()
        r = Reader(data)
        try:
            while r.pos < r.end:
                start = r.pos
                item = READERS[argv[2]](r)
                print(json.dumps({"item": item, "used": r.pos - start}, sort_keys=True, separators=(",", ":")))
        except Short as e:
            print("short: %s" % e, file=sys.stderr)
            return 2
        return 0
    if len(argv) == 5 and argv[1] == "encode-all":
        with open(argv[3], encoding="utf-8") as f:
            items = [json.loads(line) for line in f if line.strip()]
        with open(argv[4], "wb") as f:
            f.write(b"".join(WRITERS[argv[2]](d) for d in items))
        return 0
    if len(argv) == 5 and argv[1] == "encode":
        with open(argv[3], encoding="utf-8") as f:
            desc = json.load(f)
        with open(argv[4], "wb") as f:
            f.write(WRITERS[argv[2]](desc))
        return 0
    print(__doc__, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
