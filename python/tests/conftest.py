"""Shared fixtures: the source tree's sample files and the console program
the module's output is compared with."""

import mmap
import os
import pathlib
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CORPUS = ROOT / "fuzz" / "corpus"


def texts():
    """Every text source in the tree: fixtures, the example and the corpora."""
    files = sorted((ROOT / "tests" / "fixtures").glob("*.txt"))
    files.append(ROOT / "examples" / "config.txt")
    for folder in ("text_to_binary", "round_trip"):
        files += sorted((CORPUS / folder).glob("*.txt"))
    return files


def binaries():
    """Every binary file in the corpora, damaged ones included."""
    files = []
    for folder in ("binary_to_text", "round_trip"):
        files += sorted((CORPUS / folder).glob("*.bin"))
    return files


def file_id(path):
    return f"{path.parent.name}/{path.name}"


class Program:
    """Vellcompiler run as the user runs it: one conversion per call."""

    def __init__(self, path, folder):
        self.path = path
        self.folder = folder

    def convert(self, switch, data):
        """The output file's bytes and what the program printed."""
        source = self.folder / "in"
        target = self.folder / "out"
        source.write_bytes(data)
        target.unlink(missing_ok=True)
        run = subprocess.run([self.path, switch, str(source), str(target)],
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        written = target.read_bytes() if target.exists() else None
        return written, run.stdout.decode("utf-8", "surrogateescape")


@pytest.fixture
def program(tmp_path):
    path = os.environ.get("VELL_PROGRAM")
    if not path:
        pytest.skip("VELL_PROGRAM names no Vellcompiler (the build's test run sets it)")
    return Program(path, tmp_path)


# Writable buffers of the three kinds Python hands over, holding `data`.
def as_bytearray(data):
    return bytearray(data)


def as_memoryview(data):
    return memoryview(bytearray(data))


def as_mmap(data):
    region = mmap.mmap(-1, len(data))
    region.write(data)
    return region
