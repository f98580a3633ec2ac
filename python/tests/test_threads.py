"""Conversions let other threads run while they work."""

import sys
import threading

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


def test_another_thread_runs_while_a_conversion_works():
    # With a switch interval longer than the test, the interpreter never takes
    # the lock from a thread: the main thread can run while the worker is
    # inside the conversion only if the conversion let the lock go. It looks
    # at the input's bytearray, which stays locked while it is converted.
    text = bytearray(large_source(100_000))
    seen_inside = []
    old_interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        for _ in range(5):
            started = threading.Event()

            def work():
                started.set()
                vell.compile(text)

            worker = threading.Thread(target=work)
            worker.start()
            started.wait()
            try:
                text.append(0)
                text.pop()
            except BufferError:
                seen_inside.append(True)
            worker.join()
            if seen_inside:
                break
    finally:
        sys.setswitchinterval(old_interval)
    assert seen_inside
