"""compile and decompile give the programs' bytes and the programs' faults."""


import pytest

import vell
from conftest import ROOT, as_bytearray, as_memoryview, as_mmap, binaries, file_id, texts


def converts_as_the_program(convert, switch, data, program):
    """What `convert` makes of `data`, checked against the program run with
    `switch`: the same bytes, or the same fault with nothing written (None)."""
    written, printed = program.convert(switch, data)
    try:
        result = convert(data)
    except vell.Error as error:
        assert written == b""
        assert error.message in printed
        return None
    assert result == written
    return result


@pytest.mark.parametrize("source", texts(), ids=file_id)
def test_compile_writes_what_the_program_writes(source, program):
    binary = converts_as_the_program(vell.compile, "-c", source.read_bytes(), program)
    if binary is not None:
        assert vell.decompile(binary, strict=False) == program.convert("-d", binary)[0]


def lenient_decompile(data):
    return vell.decompile(data, strict=False)


@pytest.mark.parametrize("source", binaries(), ids=file_id)
def test_lenient_decompile_writes_what_the_program_writes(source, program):
    converts_as_the_program(lenient_decompile, "-d", source.read_bytes(), program)


@pytest.mark.parametrize("source", binaries(), ids=file_id)
def test_strict_decompile_gives_the_lenient_text_or_a_fault_with_its_place(source):
    data = source.read_bytes()
    try:
        text = vell.decompile(data)
    except vell.Error as error:
        if error.kind.startswith("damaged_") and error.kind != "damaged_too_short":
            assert error.position is not None or error.kind == "damaged_header"
        if error.kind == "not_textable":
            assert error.reason and error.reason in str(error)
            vell.Document(data)  # the file itself is sound
        return
    assert text == vell.decompile(data, strict=False)


@pytest.mark.parametrize("wrap", [bytes, as_bytearray, as_memoryview, as_mmap])
def test_every_bytes_like_object_converts_alike(wrap):
    from conftest import ROOT
    text = (ROOT / "examples" / "config.txt").read_bytes()
    binary = vell.compile(text)
    assert vell.compile(wrap(text)) == binary
    assert vell.decompile(wrap(binary)) == text
    assert type(vell.compile(wrap(text))) is bytes


def test_what_is_not_bytes_is_refused():
    with pytest.raises(TypeError):
        vell.compile("XMLB r {\r\n}\r\n")
    with pytest.raises(BufferError):
        vell.decompile(memoryview(b"0123456789abcdef")[::2])


FAULTS = [
    # text, kind, line, message
    (b"", "text_blank", None, "Error: Input file is blank"),
    (b"XMLB r\r\n}\r\n", "first_line", 1,
     "Error: Check first line for opening bracket placement"),
    (b"XMLB r {\r\n   a {\r\n{\r\n}\r\n}\r\n}\r\n", "indentation", 3,
     "Error: Check line 3 for indentation"),
    (b"XMLB r {\r\nk = v ;\r\nk=\r\n}\r\n", "value_after_equals", 3,
     "Error: Check line 3 for a value after the equals sign"),
    (b"XMLB r {\r\n}\r\n}\r\n", "bracket_count", 3,
     "Error: Number of opening barckets does not match number of closing brackets"),
]

# str(error): the message without "Error: ", with the line where the message
# does not already name it.
TEXT_OF = {
    "text_blank": "Input file is blank",
    "first_line": "Check first line for opening bracket placement (line 1)",
    "indentation": "Check line 3 for indentation",
    "value_after_equals": "Check line 3 for a value after the equals sign",
    "bracket_count":
        "Number of opening brackets does not match number of closing brackets (line 3) "
        "(the root group closed at line 2; this closing line has no group to close)",
    "binary_blank": "Input file blank",
    "damaged_too_short": "Input file is damaged (shorter than 12 bytes)",
    # A file cut short says so, and after how many bytes it ends.
    "damaged_pool_start": "Input file is damaged (string pool start out of range) at byte 8 "
                          "(the file is cut short: it ends after 14 bytes, before byte 255 "
                          "where its string pool starts)",
    "damaged_unterminated": "Input file is damaged (last string not terminated) at byte 12 "
                            "(the file is cut short: it ends after 13 bytes, inside the string "
                            "that starts at byte 12)",
}


@pytest.mark.parametrize("text, kind, line, message", FAULTS, ids=[f[1] for f in FAULTS])
def test_text_faults_carry_kind_message_and_line(text, kind, line, message):
    with pytest.raises(vell.Error) as caught:
        vell.compile(text)
    error = caught.value
    assert isinstance(error, ValueError)
    assert (error.kind, error.line, error.message) == (kind, line, message)
    assert error.position is None
    assert str(error) == TEXT_OF[kind]


BINARY_FAULTS = [
    # file, kind, message, byte position of the word or string at fault
    (b"", "binary_blank", "Error: Input file blank", None),
    (b"\xb1\x11\x00\x00\x01\x00", "damaged_too_short",
     "Error: Input file is damaged (shorter than 12 bytes)", None),
    (b"\xb1\x11\x00\x00\x01\x00\x00\x00\xff\x00\x00\x00r\x00", "damaged_pool_start",
     "Error: Input file is damaged (string pool start out of range)", 8),
    (b"\xb1\x11\x00\x00\x01\x00\x00\x00\x0c\x00\x00\x00r", "damaged_unterminated",
     "Error: Input file is damaged (last string not terminated)", 12),
]


@pytest.mark.parametrize("binary, kind, message, position", BINARY_FAULTS,
                         ids=[f[1] for f in BINARY_FAULTS])
def test_binary_faults_are_the_same_for_decompile_and_document(binary, kind, message, position):
    for open_it in (vell.decompile, vell.Document):
        with pytest.raises(vell.Error) as caught:
            open_it(binary)
        error = caught.value
        assert (error.kind, error.message, error.line, error.position) == \
            (kind, message, None, position)
        assert str(error) == TEXT_OF[kind]


def cut_after_a_zero_byte():
    binary = vell.compile(b"XMLB r {\r\nkey = value ;\r\n}\r\n")
    return binary[: binary.rindex(b"\0", 0, len(binary) - 1) + 1]


def test_a_cut_file_is_damaged_everywhere_unless_read_leniently(program):
    cut = cut_after_a_zero_byte()
    for read in (vell.decompile, vell.Document):
        with pytest.raises(vell.Error) as refused:
            read(cut)
        assert refused.value.kind == "damaged_offset_past_end"
        assert refused.value.position == 28  # the value's offset word
    assert [(d.kind, d.severity) for d in vell.check(cut)][0] == ("damaged_offset_past_end", "error")
    assert vell.decompile(cut, strict=False) == program.convert("-d", cut)[0]
    assert vell.Document(cut, strict=False).root.get("key") == ""


def test_a_string_the_text_cannot_carry_is_refused_and_named():
    binary = vell.compile(b"XMLB r {\r\n   x = 1 ;\r\n}\r\n").replace(b"x\0", b"{\0")
    with pytest.raises(vell.Error) as refused:
        vell.decompile(binary)
    assert refused.value.kind == "not_textable"
    assert '"{"' in refused.value.reason and "opening line" in refused.value.reason
    assert vell.decompile(binary, strict=False).count(b"{") == 2
    assert [d.kind for d in vell.check(binary)] == ["not_textable"]



def damaged_variants(sound):
    """Cuts after each zero byte and each byte of the header and records
    changed: the same table the library's and vell's tests run."""
    for i in range(len(sound) - 1):
        if sound[i] == 0:
            yield sound[: i + 1]
    pool_start = int.from_bytes(sound[8:12], "little")
    for i in range(pool_start):
        for change in (0x01, 0x80):
            changed = bytearray(sound)
            changed[i] ^= change
            yield bytes(changed)


HEADER = b"\xb1\x11\x00\x00\x01\x00\x00\x00"


def test_every_cut_and_change_is_refused_or_read_as_the_programs_read_it():
    refused = 0
    example = (ROOT / "examples" / "config.txt").read_bytes()
    for data in damaged_variants(vell.compile(example)):
        try:
            text = vell.decompile(data)
        except vell.Error as error:
            refused += 1
            if error.kind == "not_textable":
                vell.Document(data)
                continue
            with pytest.raises(vell.Error) as opened:
                vell.Document(data)
            assert (opened.value.kind, opened.value.position) == (error.kind, error.position)
            if data[:8] == HEADER:  # a binary file by the one verdict: check agrees
                errors = [d for d in vell.check(data) if d.severity == "error"]
                assert [(d.kind, d.position) for d in errors] == [(error.kind, error.position)]
            continue
        assert text == vell.decompile(data, strict=False)
        assert vell.decompile(vell.compile(text)) == text
    assert refused > 100


def test_a_text_source_is_named_as_one_where_a_binary_file_is_expected(tmp_path):
    path = tmp_path / "config.txt"
    path.write_bytes((ROOT / "examples" / "config.txt").read_bytes())
    for read in (lambda: vell.load(path), lambda: vell.Document(path.read_bytes()),
                 lambda: vell.decompile(path.read_bytes())):
        with pytest.raises(vell.Error) as refused:
            read()
        assert refused.value.kind == "text_source"
        assert str(refused.value) == "Input file is a text source, not a binary file"
