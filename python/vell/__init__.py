"""Converts text trees to compact binary files and back, and reads binary
files in place.

    import vell
    binary = vell.compile(open("config.txt", "rb").read())
    doc = vell.Document(binary)
    width = doc.root.find("window/size").get("width")
"""

from ._vell import (Diagnostic, Document, Error, Group, __version__, check, compile, decompile,
                    format, lint, load, verify)

__all__ = ["Diagnostic", "Document", "Error", "Group", "check", "compile", "decompile", "format",
           "lint", "load", "verify"]
