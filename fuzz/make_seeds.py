#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora: the demo set's documents (in the input layout of the
presenter and printer targets), the reference streams (loader, decoder), a few key sequences,
and drawings and UTF-8 documents for shltool's readers. Usage: make_seeds.py SOURCE_DIR OUT_DIR"""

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

# shltool's readers: the first byte picks the reader (modulo 5: 0 ANSI art, 1 binary text,
# 2 XBin, 3 the screen source, 4 a UTF-8 document) and the format of the way back (the rest).
sauce = b"\x1aSAUCE00" + b" " * 75 + b"20240101" + struct.pack("<IBBHHHHBB", 0, 1, 1, 80, 25, 0, 0, 0, 5) + \
    b"IBM VGA".ljust(22, b"\0")
art = {
    "ansi": b"\x1b[0m\x1b[2J\x1b[1;33;44mTitle\x1b[0m\r\n\x1b[5;10H\x1b[7mX\x1b[s\x1b[3A\x1b[u\x1b[K\xc9\xcd\xbb",
    "ansi-sauce": b"\x1b[5;41mice\x1b[0m" + sauce,
    "ansi-moves": b"a\x1b[2Bb\x1b[10Cc\x1b[3Dd\x1b[Ee\x1b[2Ff\x1b[20Gg\x1b[4dh\x1b[1Ji\x1b[2Kj\x1b[?7lk",
}
for back in range(4):
    for name, data in art.items():
        write("screen_art", "%s-%d" % (name, back), bytes([5 * back]) + data)
write("screen_art", "bin", b"\x0b" + bytes(i % 256 for i in range(320)))
write("screen_art", "xbin", b"\2XBIN\x1a\x04\x00\x02\x00\x10\x04" + b"\x01a\x1eb\x2f\x42c\x11\x22\x33\xc1f\x70")
for source in sorted(glob.glob(os.path.join(src, "demo/screens/*.txt"))):
    write("screen_art", os.path.basename(source), b"\3" + open(source, "rb").read())
for i, doc in enumerate(docs[:2]):
    write("screen_art", "utf8-%d" % i, b"\4" + doc.decode("cp437").replace("\r\n", "\n").encode("utf-8"))
