#!/usr/bin/env python3
"""Compound files for the tests, built and read with olefile, independently of
the program's own writer.

  cfb_tool.py write OUT ENTRY...   ENTRY is NAME=FILE (a stream) or NAME/ (a storage)
  cfb_tool.py shared OUT COUNT SIZE  COUNT streams sharing one chain of SIZE bytes
  cfb_tool.py tree OUT SHAPE COUNT [far]   COUNT empty entries linked as SHAPE (see tree)
  cfb_tool.py minichain OUT COUNT [whole]  one small stream, a mini-stream table chain of COUNT sectors
  cfb_tool.py damage IN OUT SHAPE NAME [SIZE]  a copy of a sound file with one stream damaged (see damage)
  cfb_tool.py dump IN              prints the root's entries as JSON

"write" lays out a version 3 compound file (512-byte sectors, small streams in
the mini stream) with zeroed streams, then olefile writes each stream's bytes.
"""
import json
import struct
import sys

import olefile

SECTOR, MINI, CUTOFF = 512, 64, 4096
FREE, END, FATSECT, NOSTREAM = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF


def ceil_div(a, b):
    return (a + b - 1) // b


def order_key(name):
    # Siblings are ordered by name length, then by the upper-cased names.
    return (len(name), name.upper())


def dirent(name, kind, start, size, child=NOSTREAM, right=NOSTREAM, left=NOSTREAM):
    raw = (name + "\0").encode("utf-16-le")
    # A name longer than the field keeps its first 32 characters and
    # claims its whole length, as a damaged or hostile file would.
    return (raw[:64].ljust(64, b"\0") + struct.pack("<HBB", min(len(raw), 0xFFFF), kind, 1) +
            struct.pack("<III", left, right, child) + b"\0" * 36 +
            struct.pack("<IQ", start, size))


def directory(dirs):
    out = b"".join(dirs)
    while len(out) % SECTOR:
        out += dirent("", 0, 0, 0)
    return out


def header_sector(n_fat, dir_start, minifat_start, n_minifat):
    difat = list(range(n_fat)) + [FREE] * (109 - n_fat)
    return (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16 +
            struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6 +
            struct.pack("<IIIIIIIII", 0, n_fat, dir_start, 0, CUTOFF, minifat_start,
                        n_minifat, END, 0) + struct.pack("<109I", *difat))


def write(out, specs):
    entries = []  # (name, kind, data)
    for spec in specs:
        if spec.endswith("/"):
            entries.append((spec[:-1], 1, b""))
        else:
            name, path = spec.split("=", 1)
            with open(path, "rb") as f:
                entries.append((name, 2, f.read()))
    small = [e for e in entries if e[1] == 2 and 0 < len(e[2]) < CUTOFF]
    big = [e for e in entries if e[1] == 2 and len(e[2]) >= CUTOFF]

    minifat, mini_start = [], {}
    for name, _, data in small:
        n = ceil_div(len(data), MINI)
        mini_start[name] = len(minifat)
        minifat += [len(minifat) + i + 1 for i in range(n - 1)] + [END]
    mini_bytes = len(minifat) * MINI
    n_ministream = ceil_div(mini_bytes, SECTOR)
    n_minifat = ceil_div(len(minifat) * 4, SECTOR)
    n_dir = ceil_div((len(entries) + 1) * 128, SECTOR)
    n_big = sum(ceil_div(len(d), SECTOR) for _, _, d in big)
    rest = n_dir + n_minifat + n_ministream + n_big
    n_fat = 1
    while n_fat * (SECTOR // 4) < rest + n_fat:
        n_fat += 1
    assert n_fat <= 109

    fat = [FATSECT] * n_fat
    next_sector = n_fat

    def chain(count):
        nonlocal next_sector
        if count == 0:
            return END
        first = next_sector
        fat.extend(list(range(first + 1, first + count)) + [END])
        next_sector += count
        return first

    dir_start = chain(n_dir)
    minifat_start = chain(n_minifat) if n_minifat else END
    ministream_start = chain(n_ministream) if n_ministream else END
    big_start = {name: chain(ceil_div(len(d), SECTOR)) for name, _, d in big}
    fat += [FREE] * (n_fat * (SECTOR // 4) - len(fat))

    ordered = sorted(entries, key=lambda e: order_key(e[0]))
    dirs = [dirent("Root Entry", 5, ministream_start, mini_bytes, child=1 if ordered else NOSTREAM)]
    for i, (name, kind, data) in enumerate(ordered):
        right = i + 2 if i + 1 < len(ordered) else NOSTREAM
        if kind == 1:
            start, size = 0, 0
        elif len(data) == 0:
            start, size = END, 0
        elif len(data) < CUTOFF:
            start, size = mini_start[name], len(data)
        else:
            start, size = big_start[name], len(data)
        dirs.append(dirent(name, kind, start, size, right=right))
    header = header_sector(n_fat, dir_start, minifat_start, n_minifat)
    body = struct.pack("<%dI" % len(fat), *fat) + directory(dirs)
    minifat_bytes = struct.pack("<%dI" % len(minifat), *minifat) if minifat else b""
    body += minifat_bytes.ljust(n_minifat * SECTOR, b"\xff")
    body += b"\0" * (n_ministream * SECTOR + n_big * SECTOR)
    with open(out, "wb") as f:
        f.write(header + body)

    # The streams' bytes are written by olefile.
    ole = olefile.OleFileIO(out, write_mode=True)
    for kid in ole.direntries[0].kids:
        name, kind, data = ordered[kid.sid - 1]
        if kind == 2 and data:
            # Looked up by the name as olefile reads it, as a list so that
            # it is not split at "/".
            ole.write_stream([kid.name], data)
    ole.close()


def shared(out, count, size):
    """COUNT streams that all claim one chain of SIZE bytes (at least 4096),
    as a hostile file would: reading every stream gives COUNT times SIZE."""
    n_data = ceil_div(size, SECTOR)
    n_dir = ceil_div((count + 1) * 128, SECTOR)
    n_fat = 1
    while n_fat * (SECTOR // 4) < n_dir + n_data + n_fat:
        n_fat += 1
    assert n_fat <= 109 and size >= CUTOFF
    fat = [FATSECT] * n_fat
    fat += list(range(n_fat + 1, n_fat + n_dir)) + [END]
    data_start = len(fat)
    fat += list(range(data_start + 1, data_start + n_data)) + [END]
    fat += [FREE] * (n_fat * (SECTOR // 4) - len(fat))

    names = ["s%04d.jpg" % i for i in range(count)]
    dirs = [dirent("Root Entry", 5, END, 0, child=1)]
    for i, name in enumerate(names):
        dirs.append(dirent(name, 2, data_start, size, right=i + 2 if i + 1 < count else NOSTREAM))
    with open(out, "wb") as f:
        f.write(header_sector(n_fat, n_fat, END, 0) + struct.pack("<%dI" % len(fat), *fat) + directory(dirs) +
                b"\xAB" * (n_data * SECTOR))


def tables(n_rest):
    """How many table sectors, and index sectors naming those past the
    header's 109, a file needs whose tables come first and are followed by
    N_REST sectors: (n_fat, n_index)."""
    per = SECTOR // 4
    n_fat = 1
    while True:
        n_index = max(0, ceil_div(n_fat - 109, per - 1))
        if n_fat * per >= n_fat + n_index + n_rest:
            return n_fat, n_index
        n_fat += 1


def tables_head(n_fat, n_index, rest, dir_start, minifat_start, n_minifat):
    """The header, the table and its index sectors of a file whose tables come
    first; REST: the table's entries of the sectors after them."""
    per = SECTOR // 4
    fat = [FATSECT] * n_fat + [0xFFFFFFFC] * n_index + rest
    fat += [FREE] * (n_fat * per - len(fat))
    index = b""
    for k in range(n_index):
        part = list(range(n_fat))[109 + k * (per - 1):109 + (k + 1) * (per - 1)]
        part += [FREE] * (per - 1 - len(part))
        index += struct.pack("<%dI" % per, *(part + [n_fat + k + 1 if k + 1 < n_index else END]))
    header = bytearray(header_sector(min(n_fat, 109), dir_start, minifat_start, n_minifat))
    struct.pack_into("<I", header, 0x2C, n_fat)
    struct.pack_into("<II", header, 0x44, n_fat if n_index else END, n_index)
    return bytes(header) + struct.pack("<%dI" % len(fat), *fat) + index


def tree(out, shape, count, far):
    """A directory of COUNT entries besides the root, as a hostile file would
    link them: "chain" (each the right sibling of the one before), "nest"
    (each a storage holding the next), "loop" (a chain whose last entry links
    back to its first) or "back" (a storage whose entry's left sibling is the
    root that holds it). With `far` the directory lies behind 8 MB of free
    sectors, where only index sectors name the table that chains it."""
    dirs = [dirent("Root Entry", 5, END, 0, child=1)]
    for i in range(1, count + 1):
        nxt = i + 1 if i < count else (1 if shape == "loop" else NOSTREAM)
        if shape == "nest":
            dirs.append(dirent("d%05d" % i, 1, 0, 0, child=nxt))
        elif shape == "back" and i == count:
            dirs.append(dirent("d%05d" % i, 1, 0, 0, left=0))
        else:
            dirs.append(dirent("s%05d" % i, 2, END, 0, right=nxt))
    body = directory(dirs)
    n_pad = (8 << 20) // SECTOR if far else 0
    n_dir = len(body) // SECTOR
    n_fat, n_index = tables(n_pad + n_dir)
    dir_start = n_fat + n_index + n_pad
    rest = [FREE] * n_pad + list(range(dir_start + 1, dir_start + n_dir)) + [END]
    with open(out, "wb") as f:
        f.write(tables_head(n_fat, n_index, rest, dir_start, END, 0) + b"\0" * SECTOR * n_pad + body)


def minichain(out, count, whole):
    """One small stream, and a chain of COUNT sectors claimed for the table of
    the mini stream, as a hostile file would: the sectors need not exist, only
    their entries in the allocation table. With `whole` the file holds the
    chain's sectors (zeros), so its table fits its size."""
    n_fat, n_index = tables(2 + count)
    dir_start = n_fat + n_index
    first = dir_start + 2  # after the directory and the mini stream
    rest = [END, END] + list(range(first + 1, first + count)) + [END]
    dirs = [dirent("Root Entry", 5, dir_start + 1, MINI, child=1), dirent("image.lif", 2, 0, 10)]
    with open(out, "wb") as f:
        f.write(tables_head(n_fat, n_index, rest, dir_start, first, 1) + directory(dirs) +
                b"\0" * SECTOR * (1 + (count if whole else 0)))


def damage(src, out, shape, name, size):
    """A copy of the sound compound file SRC whose directory stays sound but
    whose stream NAME is damaged, as a damaged or hostile file would be:
    "fatloop" (the second sector of its chain in the allocation table leads
    back to the first, so the chain loops before it holds the stream; a
    stream of big blocks, or "Root Entry" for the mini stream itself),
    "miniloop" (the same in the mini stream's table; a small stream) or
    "size" (its size in the directory says SIZE bytes, whatever its chain
    holds)."""
    with open(src, "rb") as f:
        data = bytearray(f.read())
    sector = 1 << struct.unpack_from("<H", data, 0x1E)[0]
    per = sector // 4

    def at(s):
        return max(512, sector) + s * sector

    n_fat, dir_start = struct.unpack_from("<II", data, 0x2C)
    minifat_start = struct.unpack_from("<I", data, 0x3C)[0]
    index_next = struct.unpack_from("<I", data, 0x44)[0]
    where = [struct.unpack_from("<I", data, 0x4C + 4 * i)[0] for i in range(min(n_fat, 109))]
    while len(where) < n_fat:
        where += [struct.unpack_from("<I", data, at(index_next) + 4 * i)[0] for i in range(per - 1)]
        index_next = struct.unpack_from("<I", data, at(index_next) + sector - 4)[0]
    where = where[:n_fat]

    def fat_pos(s):  # where the allocation table's entry of sector s lies
        return at(where[s // per]) + 4 * (s % per)

    def chain(start, next_of):
        out = []
        while start < 0xFFFFFFFA:
            out.append(start)
            start = next_of(start)
        return out

    def fat_next(s):
        return struct.unpack_from("<I", data, fat_pos(s))[0]

    directory = chain(dir_start, fat_next)
    minifat = chain(minifat_start, fat_next)

    def minifat_pos(m):
        return at(minifat[m // per]) + 4 * (m % per)

    for k in range(len(directory) * (sector // 128)):
        e = at(directory[k * 128 // sector]) + k * 128 % sector
        length = struct.unpack_from("<H", data, e + 0x40)[0]
        if data[e + 0x42] not in (2, 5) or data[e:e + max(0, length - 2)].decode("utf-16-le") != name:
            continue
        start, claimed = struct.unpack_from("<IQ", data, e + 0x74)
        if shape == "size":
            struct.pack_into("<Q", data, e + 0x78, size)
        elif shape == "fatloop":
            assert claimed >= CUTOFF or data[e + 0x42] == 5, "a stream of big blocks is needed"
            sectors = chain(start, fat_next)
            assert len(sectors) > 1, "a chain of two sectors at least is needed"
            struct.pack_into("<I", data, fat_pos(sectors[1]), sectors[0])
        elif shape == "miniloop":
            assert 0 < claimed < CUTOFF, "a small stream is needed"
            minis = chain(start, lambda m: struct.unpack_from("<I", data, minifat_pos(m))[0])
            assert len(minis) > 1, "a chain of two sectors at least is needed"
            struct.pack_into("<I", data, minifat_pos(minis[1]), minis[0])
        else:
            raise SystemExit("no such damage: " + shape)
        with open(out, "wb") as f:
            f.write(data)
        return
    raise SystemExit("no stream " + name)


def dump(path):
    ole = olefile.OleFileIO(path)
    root = ole.direntries[0]
    out = []
    for kid in root.kids:
        item = {"name": kid.name, "type": "storage" if kid.entry_type == olefile.STGTY_STORAGE else "stream"}
        if kid.entry_type == olefile.STGTY_STREAM:
            item["data"] = ole.openstream(kid.name).read().hex()
        out.append(item)
    ole.close()
    print(json.dumps(out))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3:])
    elif sys.argv[1] == "shared":
        shared(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif sys.argv[1] == "tree":
        tree(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5:] == ["far"])
    elif sys.argv[1] == "minichain":
        minichain(sys.argv[2], int(sys.argv[3]), sys.argv[4:] == ["whole"])
    elif sys.argv[1] == "damage":
        damage(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], int(sys.argv[6]) if sys.argv[6:] else 0)
    else:
        dump(sys.argv[2])
