#!/usr/bin/env python3
"""A stand-in for the media-information reader (nvmediainfo) that speaks its
wire (platform/media/mediainfo_wire.h) and writes what it is asked to a log,
so that tests see what the client sends and can end or stop the reader.

  mediainfo_fake_reader.py LOG [MODE]

LOG gets "start PID" when the reader starts, then one line per request: its
operation letter. A file opens unless its name holds "nomedia"; every count
is 2147483647 and every other value "1". MODE "die" or "stop": the first
request after a file opened kills or stops the reader, as a file that
crashes or stalls the library would.
"""
import os
import signal
import struct
import sys

log_path = sys.argv[1]
mode = sys.argv[2] if len(sys.argv) > 2 else ""


def log(line):
    with open(log_path, "a") as f:
        f.write(line + "\n")


def read_exactly(n):
    data = b""
    while len(data) < n:
        part = os.read(0, n - len(data))
        if not part:
            sys.exit(0)
        data += part
    return data


def text(body, at):
    (n,) = struct.unpack_from("=I", body, at)
    return body[at + 4:at + 4 + n].decode("utf-8", "replace"), at + 4 + n


def answer(s):
    data = s.encode()
    os.write(1, struct.pack("=I", len(data)) + data)


log("start %d" % os.getpid())
opened = False
while True:
    (length,) = struct.unpack("=I", read_exactly(4))
    body = read_exactly(length)
    op = chr(body[0])
    log(op)
    if opened and mode == "die":
        os.kill(os.getpid(), signal.SIGKILL)
    if opened and mode == "stop":
        os.kill(os.getpid(), signal.SIGSTOP)
    if op == "O":
        path, _ = text(body, 1)
        opened = "nomedia" not in os.path.basename(path)
        answer("1" if opened else "0")
    elif op == "G":
        parameter, _ = text(body, 9)
        answer("2147483647" if parameter.endswith("Count") else "1")
    elif op == "C":
        answer("2147483647")
    elif op == "P":
        answer("")
    elif op in "XR":
        opened = False
