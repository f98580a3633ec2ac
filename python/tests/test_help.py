"""help(vell) reads as a Python module's help, and the names the stubs make
generic are generic at run time too."""

import inspect
import pathlib
import pydoc
import sys

import pytest

import vell
from conftest import ROOT

TYPED = pathlib.Path(__file__).resolve().parent / "typed"
BINARY = vell.compile((ROOT / "examples" / "config.txt").read_bytes())


def test_help_shows_each_function_with_its_signature():
    text = pydoc.render_doc(vell, renderer=pydoc.plaintext)
    assert "PyCapsule" not in text
    for shown in ("compile(data)", "decompile(data, *, strict=True)", "check(data)",
                  "lint(text)", "verify(binary)", "format(text)",
                  "load(fp, *, raw=False, strict=True)", "loads(data, *, raw=False, strict=True)",
                  "get(self, key, default=None)", "find(self, path)", "groups(self, /)",
                  "__init__(self, data, *, raw=False, strict=True)"):
        assert shown in text, shown


# Every public function and method: its signature, as help() and type
# checkers' stub tests read it.
CALLABLES = [getattr(vell, name) for name in vell.__all__ if inspect.isfunction(getattr(vell, name))]
CALLABLES += [getattr(cls, name) for cls in (vell.Document, vell.Group, vell.Diagnostic)
              for name in vars(cls) if callable(getattr(cls, name)) and name != "__class_getitem__"
              and not (name.startswith("_") and not name.startswith("__"))]


@pytest.mark.parametrize("function", CALLABLES, ids=lambda f: f.__qualname__)
def test_every_function_and_method_has_a_signature(function):
    assert inspect.signature(function) is not None
    assert function.__doc__


@pytest.mark.skipif(sys.version_info < (3, 9), reason="types.GenericAlias is Python 3.9's")
def test_document_and_group_take_a_type_as_the_stubs_make_them_generic(monkeypatch):
    assert vell.Group[str].__origin__ is vell.Group
    assert vell.Document[bytes].__args__ == (bytes,)
    # The consumer (checked with mypy --strict by .ci/run) names
    # vell.Group[str] and the like in annotations, evaluated as it is
    # imported; its code runs as it is typed.
    monkeypatch.syspath_prepend(str(TYPED))
    import consumer
    assert consumer.read(BINARY) == (
        [1280], [b"game", b"window", b"audio", b"channel", b"channel", b"player", b"stats",
                 b"item", b"item", b"level", b"enemy", b"enemy", b"enemy"],
        "Number of opening brackets does not match number of closing brackets "
        "(the root group closed at line 2; this closing line has no group to close)")
