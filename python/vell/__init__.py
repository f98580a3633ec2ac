"""Converts text trees to compact binary files and back, and reads binary
files in place.

A binary file opens as a Document whose groups read as
xml.etree.ElementTree elements do: a group is a sequence of its child
groups, and its attributes are read with get() and attrib.

>>> import vell
>>> binary = vell.compile(open("examples/config.txt", "rb").read())
>>> doc = vell.loads(binary)
>>> doc.root.find("window").get("width")
'1280'
>>> [enemy.get("name") for enemy in doc.root.find("level")]
['wolf', 'wolf', 'bandit']
>>> doc.root.find("level/enemy[1]").path
'level/enemy[1]'
>>> vell.decompile(binary).splitlines()[1]
b'title = Vell Quest ;'

The examples of the other names use `binary` and `doc` as made here, with
the shipped examples/config.txt.
"""

import os as _os

from ._vell import (Diagnostic, Document, Error, Group, __version__, _load_path, check, compile,
                    decompile, format, lint, verify)

__all__ = ["Diagnostic", "Document", "Error", "Group", "check", "compile", "decompile", "format",
           "lint", "load", "loads", "verify"]


def load(fp, *, raw=False, strict=True):
    """load(fp, *, raw=False, strict=True) -> Document

    Opens a binary file: `fp` is a path (str, bytes or os.PathLike), which
    the library maps in place (or reads, where it cannot map), or a file
    object opened for reading in binary mode, whose read() gives the bytes.
    Raises OSError (FileNotFoundError, PermissionError, ... with .filename
    set) when a path cannot be opened, ValueError for a path with a zero
    byte in it (as open() does), vell.Error when the file is damaged.
    raw= and strict= are those of Document.

    >>> with open("examples/config.txt", "rb") as source:
    ...     text = source.read()
    >>> with open("config.txtb", "wb") as target:
    ...     _ = target.write(vell.compile(text))
    >>> with vell.load("config.txtb") as doc:
    ...     doc.root.get("title")
    'Vell Quest'
    >>> with open("config.txtb", "rb") as fp, vell.load(fp) as doc:
    ...     len(doc.root)
    4
    >>> try:
    ...     vell.load("missing.txtb")
    ... except OSError as error:
    ...     print(type(error).__name__, error.filename)
    FileNotFoundError missing.txtb
    """
    if isinstance(fp, (str, bytes, _os.PathLike)):
        return _load_path(fp, raw=raw, strict=strict)
    read = getattr(fp, "read", None)
    if read is None:
        raise TypeError("load() takes a path or a binary file object, not "
                        + type(fp).__name__)
    data = read()
    if isinstance(data, str):
        raise TypeError("load() needs a file opened in binary mode ('rb'): read() gave str")
    return Document(data, raw=raw, strict=strict)


def loads(data, *, raw=False, strict=True):
    """loads(data, *, raw=False, strict=True) -> Document

    Opens the bytes of a binary file: Document(data, raw=raw, strict=strict).
    Read-only bytes are read in place; a writable buffer (bytearray, a
    writable memoryview or mmap) is copied first.

    >>> vell.loads(binary).root.name
    'game'
    """
    return Document(data, raw=raw, strict=strict)
