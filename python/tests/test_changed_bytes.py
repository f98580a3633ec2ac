"""Bytes changed after a document opened them: a writable buffer is copied,
so nothing written into it reaches the document; a read-only view of bytes
that change anyway is read as the bytes are then, never past them."""

import random
import sys
import threading

import pytest

import vell
from conftest import as_bytearray, as_memoryview, as_mmap, binaries

# Two children of one name: the pool is "r\0zz\0", the last string ends the file.
SOURCE = b"XMLB r {\n   zz {\n   }\n   zz {\n   }\n}\n"


@pytest.mark.parametrize("wrap", [as_bytearray, as_memoryview, as_mmap])
def test_a_writable_buffer_changed_after_opening_does_not_reach_the_document(wrap):
    data = wrap(vell.compile(SOURCE))
    document = vell.loads(data)
    children = document.root.children
    data[-1] = 0x41
    data[:8] = b"\xff" * 8
    assert children[1].path == "zz[1]"
    assert children[0].name == "zz"
    assert [group.name for _, group in document.groups()] == ["r", "zz", "zz"]


def test_a_writable_buffer_stays_free_while_the_document_lives():
    data = bytearray(vell.compile(SOURCE))
    document = vell.loads(data)
    data.extend(b"more")
    del data[:4]
    region = as_mmap(vell.compile(SOURCE))
    from_region = vell.loads(region)
    region.close()
    assert len(document) == len(from_region) == 3


def test_a_read_only_view_reads_the_bytes_as_they_are_now():
    data = bytearray(vell.compile(SOURCE))
    document = vell.loads(memoryview(data).toreadonly())
    children = document.root.children
    # The last string has lost its zero byte: it runs to the end of the bytes.
    data[-1] = 0x41
    assert children[0].name == "zzA"
    assert children[1].path == "zzA[1]"
    # The zero byte before it gone too: "zz" no longer names a string.
    data[-4] = 0x42
    assert children[0].name == ""
    assert document.root.name == "rBzzA"


def walk_everything(document, data):
    """Reads every group: each text is a piece of the bytes as they are now,
    and each path leads back to its group."""
    current = bytes(data)
    for _, group in document.groups():
        assert group.name in current
        for key, value in group.attributes:
            assert key in current and value in current
        assert document.root.find(group.path) == group


@pytest.mark.parametrize("seed", range(3))
def test_reading_after_random_changes_stays_inside_the_bytes(seed):
    rng = random.Random(seed)
    for path in binaries():
        data = bytearray(path.read_bytes())
        try:
            document = vell.loads(memoryview(data).toreadonly(), raw=True, strict=False)
        except vell.Error:
            continue
        for _ in range(4):
            for _ in range(rng.randrange(1, 5)):
                kind = rng.randrange(3)
                if kind == 0:
                    data[-1] = rng.randrange(1, 256)
                elif kind == 1 and len(data) >= 4:
                    at = rng.randrange(len(data) - 3)
                    word = rng.choice([0, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, len(data),
                                       rng.randrange(len(data))])
                    data[at:at + 4] = word.to_bytes(4, "little")
                else:
                    data[rng.randrange(len(data))] = rng.randrange(256)
            walk_everything(document, data)


def test_a_buffer_written_while_another_thread_opens_it():
    # The interpreter lock is let go while the document is checked: the bytes
    # it checks are a copy taken before, so a document that opened reads what
    # was checked, whatever the writer did since.
    data = bytearray(vell.compile(SOURCE))
    stop = threading.Event()

    def write():
        while not stop.is_set():
            data[-1] = 0x41
            data[-1] = 0

    old_interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    writer = threading.Thread(target=write)
    writer.start()
    try:
        opened = 0
        for _ in range(300):
            try:
                document = vell.loads(data)
            except vell.Error as error:
                assert error.kind == "damaged_unterminated"
                continue
            opened += 1
            assert [group.name for _, group in document.groups()] == ["r", "zz", "zz"]
    finally:
        stop.set()
        writer.join()
        sys.setswitchinterval(old_interval)
    assert opened > 0


@pytest.mark.parametrize("path", ["a\x00b", b"a\x00b"])
def test_a_path_with_a_zero_byte_is_a_value_error(path):
    with pytest.raises(ValueError, match="null"):
        vell.load(path)
