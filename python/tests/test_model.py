"""The Python model: a group is a sequence of its child groups (len, in,
iteration and [] agree, as for an ElementTree element), attributes through
get() and attrib; load() takes a path or a binary file object and loads()
bytes, as plistlib does; every docstring example runs."""

import doctest
import io
import shutil

import pytest

import vell
from conftest import ROOT

CONFIG = ROOT / "examples" / "config.txt"
BINARY = vell.compile(CONFIG.read_bytes())

# A repeated key, and siblings that share a name with one of a name of its own.
REPEATS = (b"XMLB r {\r\nk = 1 ;\r\nj = 2 ;\r\nk = 3 ;\r\n"
           b"   a {\r\n   }\r\n\r\n   b {\r\n   }\r\n\r\n   a {\r\n   n = 2 ;\r\n   }\r\n\r\n}\r\n")


@pytest.fixture
def doc():
    return vell.loads(BINARY)


def test_len_iteration_index_and_in_all_speak_of_the_children(doc):
    for group in [group for _, group in doc.groups()]:
        children = list(group)
        assert len(group) == len(children) == len(group.children)
        assert [group[i] for i in range(len(group))] == children
        assert [group[i - len(group)] for i in range(len(group))] == children
        assert group[1:] == children[1:] and group[::-1] == children[::-1]
        assert all(child in group for child in children)
        assert group not in group
        for index in (len(group), -len(group) - 1):
            with pytest.raises(IndexError):
                group[index]
    root = doc.root
    assert [child.name for child in root] == ["window", "audio", "player", "level"]
    assert root.find("audio/channel") not in root  # a grandchild
    assert 3 not in root


def test_attributes_are_reached_by_get_and_attrib_never_by_items(doc):
    root = vell.loads(vell.compile(REPEATS)).root
    assert root.attributes == [("k", "1"), ("j", "2"), ("k", "3")]
    assert list(root.attrib.items()) == [("k", "1"), ("j", "2")]  # first value, as get()
    assert root.get("k") == root.attrib["k"] == "1"
    assert "j" in root.attrib and "x" not in root.attrib
    with pytest.raises(TypeError):
        root.attrib["new"] = "value"
    # The old spelling of an attribute as an item would disagree with len()
    # and iteration: it is refused with the way to say it.
    for spelled in (lambda: root["k"], lambda: "k" in root, lambda: root[b"k"]):
        with pytest.raises(TypeError, match="attrib"):
            spelled()


def test_a_group_without_children_is_still_true(doc):
    leaf = doc.root.find("window")
    assert len(leaf) == 0
    assert leaf and bool(leaf) is True


def test_paths_take_the_nth_sibling_of_a_name_and_every_group_has_one():
    document = vell.loads(vell.compile(REPEATS))
    root = document.root
    assert root.find("a[1]").get("n") == "2"
    assert root.find("a[1]") == root[2]
    assert [g.path for g in root] == ["a[0]", "b", "a[1]"]
    game = vell.loads(BINARY)
    for _, group in game.groups():
        if group != game.root:
            assert game.root.find(group.path) == group


def test_load_takes_a_path_or_a_binary_file_object_and_loads_takes_bytes(tmp_path):
    path = tmp_path / "config.txtb"
    path.write_bytes(BINARY)
    opened = [vell.load(path), vell.load(str(path)), vell.load(bytes(path)),
              vell.load(io.BytesIO(BINARY)), vell.loads(BINARY), vell.loads(bytearray(BINARY))]
    with open(path, "rb") as fp:
        opened.append(vell.load(fp))
    for document in opened:
        assert document.root.find("level/enemy[1]").attrib == {
            "name": "wolf", "health": "40", "damage": "6"}
    with open(path, "r", encoding="latin-1") as text_mode:
        with pytest.raises(TypeError, match="binary mode"):
            vell.load(text_mode)
    with pytest.raises(TypeError):
        vell.load(42)


@pytest.mark.parametrize("name, kind", [("missing.txtb", FileNotFoundError),
                                        ("folder", IsADirectoryError)])
def test_a_file_that_cannot_be_opened_is_an_os_error_that_names_it(tmp_path, name, kind):
    (tmp_path / "folder").mkdir()
    for given in (tmp_path / name, str(tmp_path / name)):
        try:
            vell.load(given)
        except OSError as error:
            assert type(error) is kind
            assert error.filename == given
        else:
            pytest.fail("no OSError")


def test_help_examples_run_on_the_shipped_example(tmp_path, monkeypatch):
    # The examples read examples/config.txt and may write files beside it.
    shutil.copytree(ROOT / "examples", tmp_path / "examples")
    monkeypatch.chdir(tmp_path)
    globs = {"vell": vell, "binary": BINARY, "doc": vell.loads(BINARY)}
    finder = doctest.DocTestFinder(exclude_empty=True)
    tests = finder.find(vell, "vell", globs=dict(globs))
    for name in vell.__all__:
        tests += finder.find(getattr(vell, name), "vell." + name, module=False, globs=dict(globs))
    tests = list({test.name: test for test in tests}.values())
    runner = doctest.DocTestRunner()
    for test in tests:
        runner.run(test)
    assert runner.failures == 0
    # The names a reader of documents meets first each show themselves at work.
    shown = {test.name.split(".")[1] if "." in test.name else test.name for test in tests}
    assert {"vell", "Document", "Group", "Error", "load", "loads"} <= shown
