"""lint, format, verify and check give what the library finds, as Diagnostics."""

import struct

import pytest

import vell
from conftest import ROOT

SLIPS = [
    # a text with one slip on line 2 or 3, the warning's kind, its line
    (b"XMLB r {\r\nk=v ;\r\n}\r\n", "separator", 2),
    (b"XMLB r {\r\n  a {\r\n   }\r\n}\r\n", "indentation", 2),
    (b"XMLB r {\r\n   a {\r\n   x = 1\r\n   }\r\n}\r\n", "terminator", 3),
]


@pytest.mark.parametrize("text, kind, line", SLIPS, ids=[s[1] for s in SLIPS])
def test_lint_names_the_slip_and_format_mends_it(text, kind, line):
    found = vell.lint(bytearray(text))
    assert [(d.kind, d.severity, d.line) for d in found] == [(kind, "warning", line)]
    assert found[0].column is not None and found[0].position is None
    assert found[0].message
    mended = vell.format(text)
    assert found[0].replacement == mended.split(b"\r\n")[line - 1]
    assert vell.lint(mended) == []
    assert vell.check(mended) == []
    assert [(d.kind, d.line) for d in vell.check(text)] == [(kind, line)]


def test_a_clean_text_and_its_binary_have_nothing_to_say():
    text = (ROOT / "examples" / "config.txt").read_bytes()
    binary = vell.compile(text)
    assert vell.lint(text) == vell.check(text) == []
    assert vell.verify(binary) == vell.check(binary) == []


def test_check_reports_the_fault_first_then_the_warnings():
    found = vell.check(b"XMLB r {\r\nk=v ;\r\n}\r\n}\r\n")
    assert [(d.severity, d.kind, d.line) for d in found] == [
        ("error", "bracket_count", 4), ("warning", "separator", 2)]
    words = "Number of opening brackets does not match number of closing brackets"
    reason = "(the root group closed at line 3; this closing line has no group to close)"
    assert found[0].message == words + " " + reason
    # The same words as the error compiling it raises, without the place
    # (line and position say it) and without the programs' "Error: ".
    with pytest.raises(vell.Error) as caught:
        vell.compile(b"XMLB r {\r\nk=v ;\r\n}\r\n}\r\n")
    assert str(caught.value) == words + " (line 4) " + reason
    # .message is the console programs' own text, their spelling and all.
    assert caught.value.message == "Error: " + words.replace("opening brackets", "opening barckets")


def test_format_refuses_what_it_cannot_read():
    with pytest.raises(vell.Error) as caught:
        vell.format(b"XMLB r {\r\n}\r\n}\r\n")
    assert (caught.value.kind, caught.value.line) == ("bracket_count", 3)


def test_verify_finds_an_offset_that_names_no_string():
    binary = bytearray(vell.compile(b"XMLB root {\r\n   child {\r\n   }\r\n}\r\n"))
    pool = struct.unpack_from("<I", binary, 8)[0]
    struct.pack_into("<I", binary, 24, pool + 1)  # the child's name: inside "root"
    assert [(d.kind, d.severity, d.position) for d in vell.verify(binary)] == [
        ("offset_names_no_string", "warning", 24)]
    # Read strictly, as check reads it, the offset is the fault in its place.
    assert [(d.kind, d.severity, d.position) for d in vell.check(binary)] == [
        ("damaged_offset", "error", 24)]
    with pytest.raises(vell.Error) as caught:
        vell.Document(binary)
    assert (caught.value.kind, caught.value.position) == ("damaged_offset", 24)
    # Read as the programs read, it is an empty text.
    assert vell.Document(binary, strict=False).root.children[0].name == ""


def test_a_damaged_file_is_a_finding_of_check_and_an_error_of_verify():
    damaged = b"\xb1\x11\x00\x00\x01\x00\x00\x00\xff\x00\x00\x00r\x00"
    assert [(d.kind, d.severity) for d in vell.check(damaged)] == [("damaged_pool_start", "error")]
    with pytest.raises(vell.Error) as caught:
        vell.verify(damaged)
    assert caught.value.kind == "damaged_pool_start"


def test_a_deep_texts_mended_lines_are_written_out_only_when_read():
    # 30000 unindented levels: each warning keeps its mended line as a count
    # of spaces and the content, written out when replacement is read.
    depth = 30000
    text = b"XMLB r {\n" + b"g {\n" * depth + b"}\n" * depth + b"}\n"
    found = vell.lint(text)
    assert len(found) == depth
    assert sum(len(d.message) for d in found) < 40 * len(text)
    assert found[1].replacement == b" " * 6 + b"g {"
    assert found[-1].replacement == b" " * (3 * depth) + b"g {"
    assert found[-1].message.endswith('write "g {" indented 3 x 30000 spaces')
    with pytest.raises(vell.Error) as refused:
        vell.format(text)
    assert (refused.value.kind, refused.value.line) == ("indentation", 103)
