"""Any bytes at all: a document either opens and walks, or is refused with
vell.Error, exactly when decompiling refuses the same bytes."""

import random

import pytest

import vell
from conftest import binaries


def variants(seed):
    """Random files, and valid files with random bytes changed, cut or added."""
    rng = random.Random(seed)
    seeds = [path.read_bytes() for path in binaries()]
    for _ in range(300):
        yield bytes(rng.randrange(256) for _ in range(rng.randrange(64)))
        data = bytearray(rng.choice(seeds))
        for _ in range(rng.randrange(1, 6)):
            action = rng.randrange(3)
            if action == 0 and data:
                data[rng.randrange(len(data))] = rng.randrange(256)
            elif action == 1 and data:
                del data[rng.randrange(len(data)):]
            else:
                at = rng.randrange(len(data) + 1)
                data[at:at] = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 9)))
        yield bytes(data)


@pytest.mark.parametrize("seed", range(4))
def test_documents_on_random_bytes_never_crash(seed):
    for data in variants(seed):
        try:
            text = vell.decompile(data, strict=False)
        except vell.Error as error:
            with pytest.raises(vell.Error) as caught:
                vell.Document(data, strict=False)
            assert caught.value.kind == error.kind
            continue
        document = vell.Document(data, raw=True, strict=False)
        walked = 0
        for _, group in document.groups():
            group.name, group.attributes, group.children
            walked += 1
        assert walked == len(document)
        assert text.startswith(b"XMLB " + document.root.name.replace(b"\n", b"\r\n"))
