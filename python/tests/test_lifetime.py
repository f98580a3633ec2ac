"""A document holds its bytes and a group its document. A read-only buffer
is read in place and held; a writable one is copied (test_changed_bytes)."""

import gc
import mmap
import weakref

import pytest

import vell
from conftest import ROOT

BINARY = vell.compile((ROOT / "examples" / "config.txt").read_bytes())


def test_a_group_outlives_every_other_reference():
    data = bytearray(BINARY)
    document = vell.Document(data)
    group = document.root.find("player/item")
    del document, data
    gc.collect()
    # Overwrite freed memory with other objects before reading.
    junk = [bytearray(len(BINARY)) for _ in range(64)]
    assert group.name == "item"
    assert group.get("name") == "bow"
    assert group.attributes == [("name", "bow"), ("damage", "12")]
    del junk


def test_the_buffer_is_locked_while_the_document_lives():
    # A read-only view of a bytearray: read in place, so the bytearray stays
    # locked through the view the document holds.
    data = bytearray(BINARY)
    document = vell.Document(memoryview(data).toreadonly())
    with pytest.raises(BufferError):
        data.extend(b"more")
    with pytest.raises(BufferError):
        del data[:4]
    child = document.root.child("window")
    del document
    gc.collect()
    with pytest.raises(BufferError):
        data.extend(b"more")
    assert child.get("width") == "1280"
    del child
    gc.collect()
    data.extend(b"more")  # free again


def test_an_mmap_cannot_close_under_a_document(tmp_path):
    path = tmp_path / "config.txtb"
    path.write_bytes(BINARY)
    with open(path, "rb") as file:
        region = mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ)
    document = vell.Document(region)
    with pytest.raises(BufferError):
        region.close()
    del document
    gc.collect()
    region.close()


def test_a_document_is_freed_with_its_last_group():
    class Buffer(bytearray):
        pass

    data = Buffer(BINARY)
    freed = weakref.ref(data)
    group = vell.Document(memoryview(data).toreadonly()).root
    del data
    gc.collect()
    assert freed() is not None
    del group
    gc.collect()
    assert freed() is None


def test_a_failed_open_lets_go_of_the_buffer():
    data = bytearray(b"\x00" * 5)
    with pytest.raises(vell.Error):
        vell.Document(memoryview(data).toreadonly())
    data.extend(b"more")


def test_closing_lets_go_of_the_buffer_and_fences_off_every_group():
    data = bytearray(BINARY)
    with vell.Document(memoryview(data).toreadonly()) as document:
        group = document.root.find("player/item")
        children = iter(document.root)
        walk = document.groups()
        assert next(children).name == "window"
        with pytest.raises(BufferError):
            data.extend(b"more")
    assert document.closed
    data.extend(b"more")  # let go at the end of the block, groups still alive
    for use in (lambda: group.name, lambda: group.get("name"), lambda: group.attrib,
                lambda: len(group), lambda: group[0], lambda: list(group),
                lambda: group.find("x"), lambda: next(children), lambda: next(walk),
                lambda: document.root, lambda: len(document), lambda: repr(group)):
        with pytest.raises(ValueError, match="closed"):
            use()
    document.close()  # a second close does nothing
    with pytest.raises(ValueError, match="closed"):
        with document:
            pass


def test_a_loaded_file_is_let_go_on_close(tmp_path):
    path = tmp_path / "config.txtb"
    path.write_bytes(BINARY)
    with vell.load(path) as document:
        item = document.root.find("player/item[1]")
        assert item.get("name") == "potion"
    with pytest.raises(ValueError, match="closed"):
        item.get("name")
