"""Reading a binary file in place: the walk gives what decompiling prints,
lookups find the first match, strings come back as their exact bytes."""

import errno
import os

import pytest

import vell
from conftest import ROOT, binaries, file_id, texts


def printed(document):
    """The document printed in the text form from groups() alone."""
    lines = []
    open_depths = []

    def close_to(depth):
        while open_depths and open_depths[-1] >= depth:
            closed = open_depths.pop()
            lines.append(b"   " * closed + b"}\r\n" + (b"\r\n" if closed else b""))

    for depth, group in document.groups():
        close_to(depth)
        indent = b"   " * depth
        lines.append((b"XMLB " if depth == 0 else indent) + group.name + b" {\r\n")
        for key, value in group.attributes:
            lines.append(indent + key + b" = " + value + b" ;\r\n")
        open_depths.append(depth)
    close_to(0)
    return b"".join(lines).replace(b"\n", b"\r\n").replace(b"\r\r\n", b"\r\n")


def documents():
    """Every binary file that opens: the corpora's and every compiled text's."""
    found = []
    for path in binaries():
        found.append((file_id(path), path.read_bytes()))
    for path in texts():
        try:
            found.append((file_id(path), vell.compile(path.read_bytes())))
        except vell.Error:
            pass
    return found


DOCUMENTS = documents()


@pytest.mark.parametrize("binary", [d[1] for d in DOCUMENTS], ids=[d[0] for d in DOCUMENTS])
def test_walking_gives_what_decompiling_prints(binary):
    # Read as the programs read: some of the files are damaged on purpose.
    try:
        text = vell.decompile(binary, strict=False)
    except vell.Error as error:
        with pytest.raises(vell.Error) as caught:
            vell.Document(binary, strict=False)
        assert caught.value.kind == error.kind
        return
    raw = vell.Document(binary, raw=True, strict=False)
    assert printed(raw) == text
    # The same walk as str: each string encodes back to its exact bytes.
    as_text = vell.Document(binary, strict=False)
    assert len(as_text) == len(raw) == sum(1 for _ in raw.groups())
    for (depth, group), (raw_depth, raw_group) in zip(as_text.groups(), raw.groups()):
        assert depth == raw_depth
        assert group.name.encode("utf-8", "surrogateescape") == raw_group.name
        assert [(k.encode("utf-8", "surrogateescape"), v.encode("utf-8", "surrogateescape"))
                for k, v in group.attributes] == raw_group.attributes


LOOKUP = (b"XMLB game {\r\n"
          b"title = first ;\r\n"
          b"title = second ;\r\n"
          b"caf\xc3\xa9 = \xff\xfe ;\r\n"
          b"   window {\r\n"
          b"   width = 1280 ;\r\n"
          b"      size {\r\n"
          b"      w = 1 ;\r\n"
          b"      }\r\n"
          b"   }\r\n"
          b"   window {\r\n"
          b"   width = 640 ;\r\n"
          b"   }\r\n"
          b"   \xff {\r\n"
          b"   }\r\n"
          b"}\r\n")


@pytest.fixture
def game():
    return vell.Document(vell.compile(LOOKUP)).root


def test_group_lookups(game):
    assert game.name == "game"
    assert game.get("title") == "first"
    assert game.get("missing") is None
    assert game.get("missing", "fallback") == "fallback"
    window = game.child("window")
    assert window.get("width") == "1280"
    assert [c.get("width") for c in game if c.name == "window"] == ["1280", "640"]
    assert game.child("nothing") is None
    assert [c.get("width") for c in game.children_named("window")] == ["1280", "640"]
    assert game.children_named(b"window") == game.children_named("window")
    assert game.children_named("nothing") == []
    assert game.find("window/size").get("w") == "1"
    assert game.find("window") == window
    assert game.find("window[1]") == game[1] != window
    assert game.find("window[2]") is None
    assert game.find("window/nothing") is None
    assert game.find("nothing/size") is None
    assert [c.name for c in game.children] == [c.name for c in game] == ["window", "window", "\udcff"]


def test_strings_keep_their_bytes(game):
    assert game.get("café") == "\udcff\udcfe"
    assert game.attrib["café"].encode("utf-8", "surrogateescape") == b"\xff\xfe"
    # A key or name may be given as str, with or without escapes, or as bytes.
    assert game.get(b"caf\xc3\xa9") == "\udcff\udcfe"
    assert game.child("\udcff") == game.child(b"\xff") is not None
    with pytest.raises(TypeError):
        game.get(1)


def test_raw_documents_give_bytes():
    root = vell.Document(vell.compile(LOOKUP), raw=True).root
    assert root.name == b"game"
    assert root.get(b"caf\xc3\xa9") == b"\xff\xfe"
    assert root.get("café") == b"\xff\xfe"
    assert root.attrib[b"title"] == b"first"
    assert root.find("window[1]").path == b"window[1]"
    assert root.attributes[0] == (b"title", b"first")
    assert root.find("window/size").name == b"size"


def test_groups_are_in_document_order_with_depth():
    document = vell.Document(vell.compile(LOOKUP))
    assert [(depth, group.name) for depth, group in document.groups()] == [
        (0, "game"), (1, "window"), (2, "size"), (1, "window"), (1, "\udcff")]
    assert len(document) == 5


def test_load_maps_a_file(tmp_path):
    path = tmp_path / "config.txtb"
    path.write_bytes(vell.compile((ROOT / "examples" / "config.txt").read_bytes()))
    document = vell.load(path)
    assert document.root.find("window").get("width") == "1280"
    assert vell.load(str(path), raw=True).root.name == b"game"
    (tmp_path / "blank").write_bytes(b"")
    with pytest.raises(vell.Error) as caught:
        vell.load(tmp_path / "blank")
    assert caught.value.kind == "binary_blank"
    with pytest.raises(FileNotFoundError) as missing:
        vell.load(tmp_path / "missing")
    assert missing.value.errno == errno.ENOENT


def test_a_loaded_file_cut_or_rewritten_reads_as_loaded(tmp_path):
    # A console program writing its output in place cuts the file first; a
    # mapped file's pages then ended the interpreter with SIGBUS.
    path = tmp_path / "config.txtb"
    path.write_bytes(vell.compile((ROOT / "examples" / "config.txt").read_bytes()))
    document = vell.load(path)
    window = document.root.find("window")
    expected = dict(window.attributes)
    os.truncate(path, 0)
    assert dict(window.attributes) == expected
    path.write_bytes(b"\xff" * 4096)
    assert document.root.find("window").get("width") == "1280"
    assert dict(window.attributes) == expected


def test_a_missing_file_is_an_os_error_that_names_it(tmp_path):
    missing = tmp_path / "missing.txtb"
    with pytest.raises(FileNotFoundError) as caught:
        vell.load(missing)
    assert caught.value.errno == 2 and caught.value.filename == missing
