"""Conversions let other threads run while they work."""

import sys
import threading

import pytest

import vell
from conftest import ROOT


def large_source(groups):
    parts = [b"XMLB big {\r\n"]
    for i in range(groups):
        parts.append(b"   item {\r\n   name = item %d ;\r\n   value = %d ;\r\n   }\r\n" % (i, i * 7))
    parts.append(b"}\r\n")
    return b"".join(parts)


def test_threads_convert_at_once_with_the_same_results():
    text = (ROOT / "examples" / "config.txt").read_bytes()
    binary = vell.compile(text)
    results = []

    def work():
        for _ in range(200):
            results.append((vell.compile(text), vell.decompile(binary)))

    threads = [threading.Thread(target=work) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert len(results) == 800
    assert all(pair == (binary, text) for pair in results)


# A large text with one sloppy line (for lint, check and format to find),
# and its binary file: each of the module's functions works on one of them
# long enough for another thread to run meanwhile.
LARGE_TEXT = large_source(100_000).replace(b"   value = 0 ;", b"   value=0 ;", 1)
LARGE_BINARY = vell.compile(LARGE_TEXT)


def findings(diagnostics):
    return [(d.severity, d.kind, d.message, d.line, d.column, d.position, d.replacement)
            for d in diagnostics]


# Every function that reads its input with the interpreter lock let go, the
# input it reads, and how its results compare.
UNLOCKED = [
    ("compile", vell.compile, LARGE_TEXT, bytes),
    ("decompile", vell.decompile, LARGE_BINARY, bytes),
    ("check", vell.check, LARGE_TEXT, findings),
    ("lint", vell.lint, LARGE_TEXT, findings),
    ("verify", vell.verify, LARGE_BINARY, findings),
    ("format", vell.format, LARGE_TEXT, bytes),
    ("loads", lambda data: len(vell.loads(data)), LARGE_BINARY, int),
]


@pytest.fixture
def no_forced_switches():
    # With a switch interval longer than the test, the interpreter never takes
    # the lock from a thread: another thread runs only when one lets it go.
    old_interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    yield
    sys.setswitchinterval(old_interval)


def call_and_look(function, data, look):
    """Calls function(data) on a second thread and look() on this one as soon
    as this one runs again, if the call has not returned by then: with no
    forced switches, that happens only when the call let the lock go. Returns
    the call's result and whether look() ran inside it (tried a few times, in
    case the call ended before this thread woke up)."""
    for _ in range(5):
        started = threading.Event()
        returned = []

        def work():
            started.set()
            returned.append(function(data))

        worker = threading.Thread(target=work)
        worker.start()
        started.wait()
        inside = not returned
        if inside:
            look()
        worker.join()
        if inside:
            return returned[0], True
    return returned[0], False


@pytest.mark.parametrize("name, function, data, same", UNLOCKED, ids=[case[0] for case in UNLOCKED])
def test_another_thread_runs_while_a_function_works(no_forced_switches, name, function, data, same):
    # Read-only bytes, read in place: this thread runs while the call works.
    looks = []
    result, inside = call_and_look(function, data, lambda: looks.append(True))
    assert inside and looks == [True]
    assert same(result) == same(function(data))


@pytest.mark.parametrize("name, function, data, same", UNLOCKED, ids=[case[0] for case in UNLOCKED])
def test_a_writable_buffer_is_copied_before_the_lock_is_let_go(no_forced_switches, name, function,
                                                                data, same):
    # While the call works this thread empties the bytearray it was given,
    # which a buffer still held would refuse (BufferError): the call reads a
    # copy, and gives what it gives for the bytes as they were.
    buffer = bytearray(data)

    def empty():
        buffer[:] = b""

    result, inside = call_and_look(function, buffer, empty)
    assert inside and buffer == b""
    assert same(result) == same(function(data))
