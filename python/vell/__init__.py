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

from . import _vell
from ._vell import Diagnostic, Document, Error, Group, __version__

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
        return _vell._load_path(fp, raw=raw, strict=strict)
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


# The conversions and checks are the extension's, each given here its
# signature and its help: a function of the extension shows in help() as a
# method of a capsule, with no signature.

def compile(data):
    r"""compile(data) -> bytes

    The bytes of a text source (any bytes-like object: bytes, bytearray,
    memoryview, mmap) to the bytes of its binary file, exactly as the
    programs write them. Raises vell.Error for a malformed text. Other
    threads run while it works; a writable buffer (bytearray, ...) is
    copied first, so that they may write into it meanwhile.

    >>> text = b"XMLB r {\r\n   a = 1 ;\r\n}\r\n"
    >>> vell.decompile(vell.compile(text)) == text
    True
    """
    return _vell.compile(data)


def decompile(data, *, strict=True):
    """decompile(data, *, strict=True) -> bytes

    The bytes of a binary file (any bytes-like object) to its text source,
    exactly as the programs write it (CR LF line ends). Raises vell.Error
    for a damaged file (an offset that names no string, a link that leads
    nowhere, a file cut short: error.position says where) and for a string
    its text line would not read back. strict=False reads and writes as the
    programs do instead. Other threads run while it works.

    >>> vell.decompile(binary).splitlines()[0]
    b'XMLB game {'
    """
    return _vell.decompile(data, strict=strict)


def check(data):
    r"""check(data) -> list[Diagnostic]

    Everything wrong with a text source or a binary file (any bytes-like
    object), without raising for it, as `vell check` reports it: a binary
    file gives the fault strict reading gives, if any, then verify's
    warnings; a text source the fault compiling it gives, if any, then
    lint's warnings. A fault's message is what str(vell.Error) says,
    without the place (line and position say it).

    >>> [(d.severity, d.kind, d.line) for d in vell.check(b"XMLB r {\r\nk=v ;\r\n}\r\n")]
    [('warning', 'separator', 2)]
    """
    return _vell.check(data)


def lint(text):
    """lint(text) -> list[Diagnostic]

    Every line of a text source that will not read back as its author
    evidently meant (a space too few, a missing ' ;'), in line order.
    """
    return _vell.lint(text)


def verify(binary):
    """verify(binary) -> list[Diagnostic]

    A close look at a binary file: offsets that name no string, offsets
    past its end, links that lead to no record, strings the text form
    cannot carry. Raises vell.Error when the file cannot be read at all.

    >>> vell.verify(binary)
    []
    """
    return _vell.verify(binary)


def format(text):
    """format(text) -> bytes

    The text source with the plainest slips mended: 3 spaces of indentation
    per level, 'KEY = VALUE ;', ' {' after a group's name. Every other byte
    stays. Raises vell.Error when the text is blank, its first line has no
    brace or its brackets do not balance.
    """
    return _vell.format(text)
