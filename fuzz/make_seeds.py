#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora: the demo set's documents (in the input layout of the
presenter and printer targets), the reference streams (loader, decoder) and a few key
sequences. Usage: make_seeds.py SOURCE_DIR OUT_DIR"""

import glob
import os
import struct
import sys

src, out = sys.argv[1], sys.argv[2]
docs = [open(p, "rb").read() for p in sorted(glob.glob(os.path.join(src, "demo/docs/*.SHL")))
        if not p.endswith("NAME.SHL")]
streams = [open(p, "rb").read() for p in sorted(glob.glob(os.path.join(src, "tests/fixtures/vectors/*.cmp1")))]


def write(target, name, data):
    os.makedirs(os.path.join(out, target), exist_ok=True)
    with open(os.path.join(out, target, name), "wb") as f:
        f.write(data)


for i, doc in enumerate(docs):
    text = doc[:-1]  # the shell puts the NUL over a document's last byte
    for mode, keys in ((0, b"1"), (1, b"\x00\x51\x00\x49\x1b"), (3, b"\r")):
        header = struct.pack("<hhhhbbBB", 5, 3, 75, 22, 7, 0, mode, len(keys))
        write("present", "doc%d-mode%d" % (i, mode), header + keys + text)
    write("print", "doc%d" % i, struct.pack("<bhB", 5, 75, 0) + text)
    write("print", "doc%d-esc" % i, struct.pack("<bhB", 5, 75, 1) + bytes([40, 27]) + text)
    # A printer that fails after 400 bytes; one that stalls after 200, with Esc at poll 40.
    write("print", "doc%d-fails" % i, struct.pack("<bhB", 5, 75, 0xC0) + bytes([100]) + text)
    write("print", "doc%d-stalls" % i, struct.pack("<bhB", 5, 75, 0xD1) + bytes([40, 27, 50]) + text)
    write("bload", "doc%d" % i, doc)
for i, stream in enumerate(streams):
    # Whole streams of up to 16 KB only, and only for the loader. A run costs time in step
    # with its output, and a seed's size bounds what the fuzzer grows: the 39 KB stream that
    # reaches a tree rebuild (64 KB out) would make every run slow. The rebuild is the unit
    # tests' (the reference streams under the sanitizers, the packer's long round trips).
    if len(stream) <= 16384:
        write("bload", "stream%d" % i, stream)
    # Shorter cuts, each with the share of the output its bytes stand for: short inputs make
    # fast runs, and the decoder's targets tie the output size to the input's length.
    method, expanded, packed = struct.unpack("<HII", stream[4:14])
    for cut in (256, 2048):
        if cut < packed:
            header = b"CMP1" + struct.pack("<HII", method, cut * expanded // packed, cut)
            write("bload", "stream%d-cut%d" % (i, cut), header + stream[14:14 + cut])
            write("lzh", "stream%d-cut%d" % (i, cut), header + stream[14:14 + cut])
for name, keys in {"arrows": b"\x1b[A\x1b[B\x1b[C\x1b[D", "ss3": b"\x1bOP\x1bOQ", "alt": b"\x1bn\x1b1",
                   "pages": b"\x1b[5~\x1b[6~\x1b[[A", "mods": b"\x1b[1;5A\x1b[1;3B", "text": b"12345\r"}.items():
    write("keydecode", name, keys)
