"""A program using the module as its users write it, checked with
`mypy --strict` against the package's stubs (.ci/run) and run by the tests:
the annotations below are evaluated at run time too. Each line marked
`type: ignore[...]` is an error the stubs must go on finding: mypy --strict
reports an ignore that is no longer needed."""

from typing import Optional

import vell


def widths(root: vell.Group[str]) -> list[int]:
    return [int(group.get("width", "0")) for group in root if group.name == "window"]


def names(doc: vell.Document[bytes]) -> list[bytes]:
    return [group.name for _, group in doc.groups()]


def first_fault(text: bytes) -> Optional[str]:
    found: list[vell.Diagnostic] = vell.check(text)
    return next((d.message for d in found if d.severity == "error"), None)


def read(binary: bytes) -> tuple[list[int], list[bytes], Optional[str]]:
    with vell.loads(binary) as doc:
        window: Optional[vell.Group[str]] = doc.root.find("window")
        title: str = doc.root.get("title", "")
        sizes = widths(doc.root)
    raw = vell.Document(binary, raw=True)
    key: bytes = raw.root.attributes[0][0]
    mistaken: str = raw.root.name  # type: ignore[assignment]
    try:
        raw.root.name = b"renamed"  # type: ignore[misc]
    except AttributeError:
        pass  # read-only, as the stubs say
    try:
        vell.decompile(binary[:8])
    except vell.Error as error:
        kind: str = error.kind
        line: Optional[int] = error.line
        assert kind and line is None
    assert window is not None and title and key and mistaken
    return sizes, names(raw), first_fault(b"XMLB r {\r\n}\r\n}\r\n")
