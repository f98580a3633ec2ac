"""Converts text trees to compact binary files and back, and reads binary
files in place.

    import vell
    binary = vell.compile(open("config.txt", "rb").read())
    doc = vell.Document(binary)
    width = doc.root.find("window/size").get("width")
"""

import mmap as _mmap
import os as _os

from ._vell import (Diagnostic, Document, Error, Group, __version__, check, compile, decompile,
                    format, lint, verify)


def load(path, *, raw=False):
    """load(path, *, raw=False) -> Document

    Opens the binary file at `path` in place: the file is mapped, not read.
    Raises OSError when it cannot be opened and vell.Error when it is damaged.
    """
    with open(path, "rb") as file:
        if _os.fstat(file.fileno()).st_size == 0:
            return Document(b"", raw=raw)
        return Document(_mmap.mmap(file.fileno(), 0, access=_mmap.ACCESS_READ), raw=raw)


__all__ = ["Diagnostic", "Document", "Error", "Group", "check", "compile", "decompile", "format",
           "lint", "load", "verify"]
