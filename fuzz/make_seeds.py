#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Small valid texts and binaries, and hostile ones that each aim at one check of
the readers. Inputs that once found a fault are kept in corpus/<target>/ under
names starting with "found-" and are not written by this script.
Run it again after changing a seed; it only rewrites the files it makes.
"""
import struct
from pathlib import Path

NONE = 0xFFFFFFFF
HEADER = struct.pack("<II", 0x11B1, 1)


def words(*values):
    return b"".join(struct.pack("<I", v & 0xFFFFFFFF) for v in values)


def pool(*strings):
    return b"".join(s + b"\0" for s in strings)


def crlf(text):
    return text.replace(b"\n", b"\r\n")


# --- texts -----------------------------------------------------------------

CFG_TEXT = crlf(
    b"XMLB cfg {\n"
    b"mode = fast ;\n"
    b"   item {\n"
    b"   id = 1 ;\n"
    b"      sub {\n"
    b"      }\n"
    b"\n"
    b"      sub {\n"
    b"      id = 2 ;\n"
    b"      }\n"
    b"\n"
    b"   }\n"
    b"\n"
    b"   item {\n"
    b"   mode = slow ;\n"
    b"   }\n"
    b"\n"
    b"}\n"
)


def deep_text(levels):
    lines = [b"XMLB g {"]
    for depth in range(1, levels):
        lines.append(b"   " * depth + b"g {")
        lines.append(b"   " * depth + b"k = v ;")
    for depth in range(levels - 1, 0, -1):
        lines.append(b"   " * depth + b"}")
        lines.append(b"")
    lines.append(b"}")
    return b"\r\n".join(lines) + b"\r\n"


TEXTS = {
    "valid-cfg.txt": CFG_TEXT,
    "valid-nesting.txt": crlf(b"XMLB a {\n   b {\n      c {\n      }\n\n   }\n\n   d {\n   }\n\n}\n"),
    "valid-root-only.txt": b"XMLB r {\r\n}\r\n",
    "valid-empty-root-name.txt": b"XMLB  {\r\n}\r\n",
    "valid-lf-only.txt": b"XMLB config {\nsize = 10 ;\n   item {\n   label = two words ;\n   }\n\n}\n",
    "valid-shared-strings.txt": crlf(b"XMLB x {\nx = x ;\n   x {\n   X = x ;\n   }\n\n}\n"),
    "valid-empty-key-value.txt": crlf(b"XMLB r {\n =  ;\n   {\n    = v ;\n   }\n\n}\n"),
    "valid-deep-40.txt": deep_text(40),
    "blank.txt": b"",
    "only-line-end.txt": b"\n",
    "brace-first.txt": b"{ r\n}\n",
    "no-root-brace.txt": b"XMLB r\n{\n}\n",
    "missing-close.txt": b"XMLB r {\n   a {\n   }\n",
    "extra-close.txt": b"XMLB r {\n}\n}\n",
    "attribute-after-root.txt": b"XMLB r {\n}\nk = v ;\n",
    "group-after-root.txt": b"XMLB r {\n}\n   a {\n   }\n",
    "short-indentation.txt": b"XMLB r {\n   a {\n{\n}\n}\n}\n",
    "equals-last.txt": b"XMLB r {\nk=\n}\n",
    "equals-in-indentation.txt": b"XMLB r {\n   a {\n  =x=y ;\n   }\n}\n",
    "equals-first-in-key.txt": b"XMLB r {\n   a {\n   =abc = v ;\n   }\n}\n",
    "brace-in-value.txt": b"XMLB r {\nk = a{b ;\n}\n}\n",
    "both-braces.txt": b"XMLB r {\n   } a { {\n   }\n}\n",
    "carriage-returns.txt": b"XMLB r\r {\r\nk\r = v\r\r ;\r\n}\r\n",
    "ctrl-z-cut.txt": b"XMLB r {\n}\n\x1a   a {\n",
    "zero-bytes.txt": b"XMLB r\0s {\nk\0 = v\0w ;\n   a\0 {\n   }\n}\n",
    "root-name-space.txt": b"XMLB two words {\n}\n",
    "tabs.txt": b"XMLB r {\n\ta {\n\t}\n}\n",
}

# --- binaries --------------------------------------------------------------

CFG_BINARY = (
    HEADER
    + words(0x78, NONE, 0x20, 1, 0x7C, 0x81)
    + words(0x86, 0x60, 0x38, 1, 0x8B, 0x8E)
    + words(0x90, 0x48, NONE, 0)
    + words(0x90, NONE, NONE, 1, 0x8B, 0x94)
    + words(0x86, NONE, NONE, 1, 0x7C, 0x96)
    + pool(b"cfg", b"mode", b"fast", b"item", b"id", b"1", b"sub", b"2", b"slow")
)


def chain_binary(levels):
    start = 8 + 16 * levels
    records = b"".join(
        words(start, NONE, 8 + 16 * (i + 1) if i + 1 < levels else NONE, 0) for i in range(levels)
    )
    return HEADER + records + pool(b"g")


def records_into_root(count):
    """A root without links followed by records that are all read into it."""
    start = 8 + 24 * count
    return HEADER + b"".join(words(start, NONE, NONE, 1, start, start) for _ in range(count)) + pool(b"r")


def shared_sibling_chain(groups, chain):
    """Groups one below the other whose first children all name the same
    sibling chain at the end of the record area as their next sibling."""
    records = 1 + groups + chain
    start = 8 + 16 * records
    far = 8 + 16 * (1 + groups)
    out = HEADER + words(start, NONE, 24, 0)
    for i in range(groups):
        out += words(start, far, 24 + 16 * (i + 1) if i + 1 < groups else NONE, 0)
    for i in range(chain):
        out += words(start, far + 16 * (i + 1) if i + 1 < chain else NONE, NONE, 0)
    return out + pool(b"g")


def root_only(name=b"r"):
    return HEADER + words(24, NONE, NONE, 0) + pool(name)


BINARIES = {
    "valid-cfg.bin": CFG_BINARY,
    "valid-root-only.bin": root_only(),
    "valid-empty-root-name.bin": root_only(b""),
    "valid-chain-200.bin": chain_binary(200),
    "other-header.bin": b"\0" * 8 + CFG_BINARY[8:],
    "blank.bin": b"",
    "eleven-bytes.bin": b"\xb1\x11\0\0\x01\0\0\0\x0c\0\0",
    "no-strings.bin": HEADER + words(12),
    "pool-start-past-end.bin": HEADER + words(0x1000, NONE, NONE, 0) + pool(b"r"),
    "pool-start-eight.bin": HEADER + words(8, NONE, NONE, 0) + pool(b"r"),
    "pool-start-in-header.bin": HEADER + words(4, NONE, NONE, 0) + pool(b"r"),
    "pool-start-max.bin": HEADER + words(NONE, NONE, NONE, 0) + pool(b"r"),
    "unterminated-pool.bin": HEADER + words(24, NONE, NONE, 0) + b"r",
    "record-into-pool.bin": HEADER + words(24, NONE, NONE, 1) + pool(b"r", b"k", b"v"),
    "half-record.bin": HEADER + words(16, NONE) + pool(b"r"),
    "root-sibling.bin": HEADER + words(40, 24, NONE, 0) + words(40, NONE, NONE, 0) + pool(b"r"),
    "count-0x80000000.bin": HEADER + words(40, NONE, NONE, 0x80000000) + words(40, NONE, NONE, 0) + pool(b"r"),
    "count-0xffffffff.bin": HEADER + words(24, NONE, NONE, NONE) + pool(b"r"),
    "count-huge-positive.bin": HEADER + words(24, NONE, NONE, 0x7FFFFFFF) + pool(b"r"),
    "offsets-name-nothing.bin": HEADER
    + words(32, NONE, NONE, 1, 33, 0xDEADBEEF)
    + pool(b"root", b"k"),
    "root-absorbs-records.bin": HEADER
    + words(48, NONE, NONE, 1, 50, 50)
    + words(50, NONE, NONE, 0)
    + pool(b"a", b"b"),
    "links-to-nowhere.bin": HEADER + words(40, NONE, 0x7FFFFFF0, 0) + words(40, NONE, 0x20, 0) + pool(b"r"),
    "child-and-sibling-tie.bin": HEADER
    + words(72, NONE, 24, 0)
    + words(72, 40, 40, 0)
    + words(72, NONE, 56, 0)
    + words(72, NONE, NONE, 0)
    + pool(b"t"),
    "extra-zero-bytes.bin": root_only() + b"\0\0\0",
    "many-records-into-root.bin": records_into_root(100),
    "shared-sibling-chain.bin": shared_sibling_chain(60, 60),
    "zero-in-names.bin": HEADER + words(24, NONE, NONE, 0) + b"a\0b\0",
    "text-hostile-names.bin": HEADER
    + words(48, NONE, 32, 1, 52, 55)
    + words(59, NONE, NONE, 0)
    + pool(b"a b", b"k=", b"{v}", b"x\ny\r\x1a"),
}


def write(folder, files):
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (folder / name).write_bytes(data)


def main():
    corpus = Path(__file__).resolve().parent / "corpus"
    write(corpus / "text_to_binary", TEXTS)
    write(corpus / "binary_to_text", BINARIES)
    mixed = {name: TEXTS[name] for name in ("valid-cfg.txt", "valid-deep-40.txt", "zero-bytes.txt",
                                             "equals-in-indentation.txt", "valid-empty-key-value.txt")}
    mixed.update({name: BINARIES[name] for name in ("valid-cfg.bin", "valid-chain-200.bin",
                                                     "text-hostile-names.bin", "root-absorbs-records.bin")})
    write(corpus / "round_trip", mixed)


if __name__ == "__main__":
    main()
