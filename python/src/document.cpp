/*
 * Gives Python an opened binary file as a document object with a tree of groups, read straight
 * from the file's bytes. OpenDocument keeps the input and opens it with the interpreter lock let
 * go. GroupHandle pairs a library Group with a reference to the document's Python object, and the
 * helper functions and the two iterators build lists, mappings and further handles from it. Reads
 * of a group's contents pass through live(), which raises ValueError once close() has dropped the
 * document, so a handle kept too long does not reach freed bytes. addDocument binds all this to
 * the module.
 */
#include "document.hpp"

#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "errors.hpp"
#include "held_buffer.hpp"
#include "text.hpp"
#include "vell/document.hpp"

namespace vell::python {

namespace py = pybind11;

namespace {

// An open document and the bytes it reads: the caller's read-only buffer,
// held (and so locked) for the document's whole life; a copy of a writable
// one, made before the check, so that nothing written into the caller's
// buffer later (from another thread while the check runs, or once it has
// passed) reaches the document; or a file the library loaded and keeps
// itself.
class OpenDocument {
 public:
  // The buffer is taken first, with the interpreter lock still held, because opened() lets the
  // lock go and must find the bytes already held or copied.
  OpenDocument(py::handle data, bool raw, bool strict) : bytes_(std::in_place, data), raw_(raw) {
    const Reading reading = readingOf(strict);
    const std::string_view bytes = bytes_->bytes();
    // The view points into bytes_, so it stays good for as long as the document reads from it.
    // When the open fails, raise() throws out of the constructor and bytes_ is let go with the
    // half-built object.
    opened([bytes, reading] { return Document::open(bytes, reading); });
  }
  OpenDocument(const std::string& path, bool raw, bool strict, const py::object& name) : raw_(raw) {
    const Reading reading = readingOf(strict);
    // Capturing path by reference is enough, since opened() runs the lambda before it returns. The
    // name goes along separately so that an OSError shows what the caller passed, not the encoded
    // bytes.
    opened([&path, reading] { return Document::load(path, reading); }, name);
  }

  // The open document; ValueError once closed, as for a closed file.
  const Document& document() const {
    // An empty document_ is the one mark of a closed document; the constructors either fill it or
    // throw.
    if (!document_) throw py::value_error("operation on a closed vell.Document");
    return *document_;
  }
  bool raw() const { return raw_; }
  bool closed() const { return !document_; }
  // Lets go of the file or the caller's buffer now rather than when the last
  // group is gone; every later use of the document or its groups raises.
  void close() {
    // The document goes first because it may be reading from bytes_; the other order would leave
    // it for a moment with a view of released memory. Resetting an empty optional does nothing, so
    // a second close is harmless.
    document_.reset();
    bytes_.reset();
  }

 private:
  // `name`: the file's name as the caller gave it, for an OSError.
  template <typename Open>
  void opened(Open open, const py::object& name = py::none()) {
    // An optional lets the result be made inside the block below, without the interpreter lock,
    // and still be there after the lock is back.
    std::optional<Result<Document>> result;
    {
      // While this is in scope `open` must not touch a Python object. Both callers' lambdas hold
      // only a view or a string reference and the reading mode.
      py::gil_scoped_release unlocked;
      result.emplace(open());
    }
    // This stands after the block because raise() builds Python exceptions and needs the
    // interpreter lock. It throws, so the line below runs only for a document that opened.
    if (!*result) raise(result->fault(), name);
    document_.emplace(std::move(result->value()));
  }

  // Declared before document_ so that it is destroyed after it: members go in reverse order, and
  // the document may still refer to these bytes.
  std::optional<SteadyBytes> bytes_;  // none for a loaded file
  std::optional<Document> document_;
  // Fixed when the document is opened; GroupHandle::text() reads it for each string, so all groups
  // of one document give the same string type.
  bool raw_;
};

// A group as Python holds it: the document's Python object comes along, so a
// group outlives every other reference to its document.
struct GroupHandle {
  // A counted reference to the Python document object. It keeps the OpenDocument that `document`
  // points to in existence, though not open: close() can still empty it.
  py::object owner;
  const OpenDocument* document;
  Group group;

  // The group, checked to belong to a document still open.
  Group live() const {
    (void)document->document();
    // Handed out by value. A caller should ask again after any point where Python code could have
    // run, since that code may have closed the document.
    return group;
  }
  // Makes a handle for another group of the same document. Copying `owner` takes a new Python
  // reference, so this needs the interpreter lock.
  GroupHandle with(Group other) const { return GroupHandle{owner, document, other}; }
  py::object text(std::string_view bytes) const { return toPython(bytes, document->raw()); }
};

GroupHandle rootOf(py::object owner) {
  // Taken before `owner` is moved below. The reference is to the C++ object inside the Python one,
  // not to `owner`, so it stays good once the handle holds the reference.
  const OpenDocument& document = owner.cast<const OpenDocument&>();
  return GroupHandle{std::move(owner), &document, document.document().root()};
}

py::list attributeList(const GroupHandle& self) {
  const AttributeRange attributes = self.live().attributes();
  // Made at full size with empty slots, which the loop must fill one by one; a slot left empty
  // would be a null pointer inside a Python list.
  py::list list(attributes.size());
  std::size_t at = 0;
  for (const Attribute attribute : attributes) {
    list[at++] = py::make_tuple(self.text(attribute.key), self.text(attribute.value));
  }
  return list;
}

py::list childList(const GroupHandle& self) {
  py::list list;
  // Each child gets its own handle and so its own reference to the document: a child taken from
  // the list keeps the document alive after the list is gone.
  for (const Group child : self.live().children()) list.append(py::cast(self.with(child)));
  return list;
}

py::list childrenNamed(const GroupHandle& self, py::handle name) {
  // A named local, so that the bytes being looked for stay in place through the whole loop and not
  // just until the range is made.
  const LookupText lookup(name);
  py::list list;
  for (const Group child : self.live().children(lookup.bytes()))
    list.append(py::cast(self.with(child)));
  return list;
}

std::optional<std::string_view> valueOf(const GroupHandle& self, py::handle key) {
  const LookupText lookup(key);
  // The lookup text ends with this call, so the view returned must not point into it. It refers to
  // the document's own data, and the caller turns it into a Python object before anything can
  // close the document.
  return self.live().attribute(lookup.bytes());
}

std::optional<GroupHandle> childNamed(const GroupHandle& self, py::handle name) {
  const LookupText lookup(name);
  // An empty optional reaches Python as None through the casters of pybind11/stl.h, so a missing
  // child is not an error.
  if (std::optional<Group> child = self.live().child(lookup.bytes())) return self.with(*child);
  return std::nullopt;
}

std::optional<GroupHandle> findPath(const GroupHandle& self, py::handle path) {
  const LookupText lookup(path);
  // The search starts at this group, not at the root, so a path found on one group means something
  // else on another.
  if (std::optional<Group> found = self.live().find(lookup.bytes())) return self.with(*found);
  return std::nullopt;
}

// A str or bytes where a child group is expected: attributes are reached
// through get() and attrib, never through the group's items.
[[noreturn]] void refuseKey(py::handle key, const char* instead) {
  // The repr keeps the quotes: group['title'] ends in "use group.get(key) or group.attrib[key] for
  // the attribute 'title'".
  throw py::type_error("a vell.Group's items are its child groups, not attributes: use " +
                       std::string(instead) + " for the attribute " +
                       py::repr(key).cast<std::string>());
}

// Subclasses of str and bytes count too. A bytearray does not, and as an index it falls through to
// the ordinary TypeError.
bool isText(py::handle value) { return PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()); }

// group[i] (from the end when negative) or group[a:b], as for a list of
// the children.
py::object childAt(const GroupHandle& self, py::handle key) {
  // Comes before the integer conversion, which would also refuse text but without pointing to the
  // calls that read attributes.
  if (isText(key)) refuseKey(key, "group.get(key) or group.attrib[key]");
  // Python's own list does the slicing, so steps, negative bounds and bounds past the end act as
  // they do for a list. The price is a handle for every child, even for a short slice.
  if (PySlice_Check(key.ptr())) return childList(self)[key];
  // Any integer-like index; a TypeError for anything else, as for a list.
  const Py_ssize_t wanted = PyNumber_AsSsize_t(key.ptr(), PyExc_IndexError);
  // -1 is both a proper index and the sign of a failed conversion, so only a pending Python error
  // tells them apart. An integer too large for Py_ssize_t arrives here as an IndexError.
  if (wanted == -1 && PyErr_Occurred()) throw py::error_already_set();
  const ChildRange children = self.live().children();
  Py_ssize_t at = wanted;
  // With 3 children, -1 becomes 2, the last one; -4 becomes -1, which is still negative and ends
  // in the IndexError below.
  if (at < 0) at += Py_ssize_t(children.size());
  if (at >= 0) {
    for (const Group child : children) {
      // Counts down while walking: for index 2 the tests see 2, 1 and 0, and the third child is
      // returned. The cost grows with the index, and an index past the end simply runs out of
      // children.
      if (at-- == 0) return py::cast(self.with(child));
    }
  }
  throw py::index_error("vell.Group child index out of range");
}

// `other in group`: whether `other` is one of its children.
bool hasChild(const GroupHandle& self, py::handle other) {
  if (isText(other)) refuseKey(other, "'key in group.attrib'");
  // Any other object is just not a child, as `in` on a list would say. The test also has to come
  // before the cast below, which throws for a foreign type.
  if (!py::isinstance<GroupHandle>(other)) return false;
  // Asks the other group for its parent instead of searching the children, so the number of
  // children does not matter. A group without a parent gives false.
  const std::optional<Group> parent = other.cast<const GroupHandle&>().live().parent();
  return parent && *parent == self.live();
}

// The attributes as an ordered read-only mapping; where a key repeats, the
// first value, as get() gives.
py::object attributeView(const GroupHandle& self) {
  py::dict values;
  for (const Attribute attribute : self.live().attributes()) {
    const py::object key = self.text(attribute.key);
    // The test keeps the first value: with a=1 then a=2 the mapping holds 1. Python dicts keep
    // insertion order, so keys appear in the order of their first use.
    if (!values.contains(key)) values[key] = self.text(attribute.value);
  }
  // The proxy refuses writes, and nothing else holds the dict behind it. Both are built anew on
  // every read of `attrib`, so code that looks up many keys does better to keep the mapping.
  return py::module_::import("types").attr("MappingProxyType")(values);
}

// Iterates over one group's children.
class ChildIterator {
 public:
  // The iterator kept in at_ outlives both the group and the range it is made from here, so it
  // must not depend on either. live() raises for a closed document when the iterator is made,
  // before any step.
  explicit ChildIterator(const GroupHandle& parent)
      : parent_(parent), at_(parent.live().children().begin()) {}
  GroupHandle next() {
    (void)parent_.live();
    // A default-made iterator stands for the end, which is why no range needs to be stored. at_ is
    // left as it is, so further calls keep raising StopIteration.
    if (at_ == ChildRange::iterator()) throw py::stop_iteration();
    const Group child = *at_;
    ++at_;
    return parent_.with(child);
  }

 private:
  // A copy with its own reference to the document, so `for` over a temporary group works after
  // that group is gone.
  GroupHandle parent_;
  ChildRange::iterator at_;
};

// Every group in document order (pre-order) with its depth, the root at 0,
// as the document's own walk gives them.
class GroupWalk {
 public:
  // The initializers run in the order the members are declared: root_ takes the handle, range_
  // reads through root_ because `root` is by then moved from, and at_ starts in the stored range.
  // Reordering the members would break this.
  explicit GroupWalk(GroupHandle root)
      : root_(std::move(root)), range_(root_.document->document().groups()), at_(range_.begin()) {}
  py::tuple next() {
    (void)root_.live();
    // The document is checked just before this, on every step, because close() may have been
    // called between two steps and at_ would then refer to data that is gone.
    if (at_ == range_.end()) throw py::stop_iteration();
    const Group group = *at_;
    ++at_;
    // The handle shares the root's document reference, so a group taken from the walk stays usable
    // after the walk itself is dropped.
    return py::make_tuple(group.depth(), root_.with(group));
  }

 private:
  GroupHandle root_;
  GroupRange range_;
  GroupRange::iterator at_;
};

}  // namespace

// The iterator classes are registered last, after the methods that return them. That works because
// pybind11 looks up a returned type when the call is made, but every class must be registered
// before Python code uses it.
void addDocument(py::module_& module) {
  py::class_<OpenDocument>(module, "Document",
                           "A binary file opened in place: checked once, then read without\n"
                           "copying. `data` is any bytes-like object. A read-only one (bytes, a\n"
                           "read-only memoryview or mmap) is read in place and stays held (an\n"
                           "mmap cannot be closed) until close() or until the document and all\n"
                           "its groups are gone. A writable one (bytearray, a writable\n"
                           "memoryview or mmap) is copied first: later writes into it do not\n"
                           "reach the document. vell.load() opens a file, vell.loads() bytes.\n\n"
                           "Raises vell.Error for a damaged file, with the fault decompiling it\n"
                           "gives (an offset that names no string, a link that leads nowhere, a\n"
                           "file cut short); strict=False reads it as the console programs do\n"
                           "(what names no string reads as empty). Names, keys and values are\n"
                           "str (UTF-8; bytes that are not UTF-8 kept with 'surrogateescape'),\n"
                           "or bytes with raw=True.\n\n"
                           "A context manager: `with` closes it at the end of the block.\n\n"
                           ">>> with vell.loads(binary) as game:\n"
                           "...     print(game.root.name, len(game))\n"
                           "game 13\n"
                           ">>> game.closed\n"
                           "True\n")
      .def(py::init<py::handle, bool, bool>(), py::arg("data"), py::kw_only(),
           py::arg("raw") = false, py::arg("strict") = true,
           "__init__(self, data, *, raw=False, strict=True)\n--\n\n"
           "Opens the bytes of a binary file (see help(vell.Document)).")
      .def_property_readonly(
          "root",
          [](py::object self) {
            (void)self.cast<const OpenDocument&>().document();
            return rootOf(std::move(self));
          },
          "The root group.\n\n"
          ">>> doc.root\n"
          "<vell.Group 'game'>\n")
      .def(
          "groups", [](py::object self) { return GroupWalk(rootOf(std::move(self))); },
          "groups(self, /)\n--\n\n"
          "Every group in document order (pre-order) with its depth, the root at 0.\n\n"
          ">>> [(depth, group.name) for depth, group in doc.groups()][:3]\n"
          "[(0, 'game'), (1, 'window'), (1, 'audio')]\n")
      .def(
          "__len__", [](const OpenDocument& self) { return self.document().groupCount(); },
          "__len__(self, /)\n--\n\nThe number of groups, the root included.")
      .def_property_readonly("raw", &OpenDocument::raw, "True when strings are given as bytes.")
      .def_property_readonly("closed", &OpenDocument::closed, "True once close() has been called.")
      .def("close", &OpenDocument::close,
           "close(self, /)\n--\n\n"
           "Lets go of the file or the bytes now. Using the document or any of\n"
           "its groups afterwards raises ValueError. Closing twice does nothing.")
      .def(
          "__enter__",
          [](py::object self) {
            (void)self.cast<const OpenDocument&>().document();
            // Entering a closed document raises here, before the block runs. Returning the same
            // Python object makes `as` bind the document itself and not a copy.
            return self;
          },
          "__enter__(self, /)\n--\n\nThe document itself, for `with`.")
      .def(
          "__exit__",
          [](OpenDocument& self, const py::object&, const py::object&, const py::object&) {
            // Returns None to Python, so an exception from inside the `with` block goes on to the
            // caller after the document is closed.
            self.close();
          },
          "__exit__(self, kind, error, traceback, /)\n--\n\nCloses the document.");

  py::class_<GroupHandle>(module, "Group",
                          "One group of an open document; keeps its document alive.\n\n"
                          "As an xml.etree.ElementTree element is, a group is a sequence of\n"
                          "its child groups: len(group), iteration, group[i] and\n"
                          "`child in group` all speak of the children. Attributes are read\n"
                          "with get(key, default) and the ordered read-only mapping attrib;\n"
                          "group['key'] and 'key' in group raise TypeError rather than guess.\n"
                          "A group is always true, even with no children: test `is None`.\n\n"
                          ">>> audio = doc.root.find('audio')\n"
                          ">>> len(audio), audio[0].get('name'), audio[-1].get('name')\n"
                          "(2, 'music', 'effects')\n"
                          ">>> [channel.attrib['volume'] for channel in audio]\n"
                          "['60', '80']\n"
                          ">>> audio[0] in audio, 'volume' in audio.attrib\n"
                          "(True, True)\n")
      .def_property_readonly(
          "name", [](const GroupHandle& self) { return self.text(self.live().name()); },
          "The group's name.")
      .def_property_readonly("attrib", &attributeView,
                             "The attributes as an ordered read-only mapping of key to value\n"
                             "(where a key repeats, its first value, as get() gives).\n\n"
                             ">>> dict(doc.root.find('window').attrib)\n"
                             "{'width': '1280', 'height': '720', 'fullscreen': 'false'}\n")
      .def_property_readonly("attributes", &attributeList,
                             "Every attribute as a (key, value) pair, in order, repeated keys\n"
                             "included.\n\n"
                             ">>> doc.root.attributes\n"
                             "[('title', 'Vell Quest'), ('version', '3')]\n")
      .def_property_readonly("children", &childList,
                             "The child groups as a list, in order (list(group)).")
      .def_property_readonly(
          "path", [](const GroupHandle& self) { return self.text(self.live().path()); },
          "The path that root.find() resolves to this group and no other:\n"
          "'[n]' where siblings share a name, '\\\\', '/' and '[' escaped with a\n"
          "backslash; '' for the root.\n\n"
          ">>> [enemy.path for enemy in doc.root.find('level')]\n"
          "['level/enemy[0]', 'level/enemy[1]', 'level/enemy[2]']\n")
      .def(
          "__len__", [](const GroupHandle& self) { return self.live().children().size(); },
          "__len__(self, /)\n--\n\nThe number of child groups.")
      .def(
          "__bool__", [](const GroupHandle& self) { return (void)self.live(), true; },
          "__bool__(self, /)\n--\n\nAlways True, children or not.")
      .def("__getitem__", &childAt, py::arg("index"),
           "__getitem__(self, index)\n--\n\n"
           "group[i] is the i-th child group (from the end when negative),\n"
           "group[a:b] a list of them.")
      .def("__contains__", &hasChild, py::arg("child"),
           "__contains__(self, child)\n--\n\nWhether `child` is a child group of this one.")
      .def(
          "get",
          [](const GroupHandle& self, py::handle key, py::object fallback) {
            // Tests whether the attribute exists, not whether its value has text: a key with an
            // empty value gives the empty string, not the default.
            if (std::optional<std::string_view> value = valueOf(self, key))
              return self.text(*value);
            return fallback;
          },
          py::arg("key"), py::arg("default") = py::none(),
          "get(self, key, default=None)\n--\n\n"
          "The value of the first attribute with this key, or `default`.\n\n"
          ">>> doc.root.get('title'), doc.root.get('missing', '-')\n"
          "('Vell Quest', '-')\n")
      .def("child", &childNamed, py::arg("name"),
           "child(self, name)\n--\n\nThe first child with this name, if any.")
      .def("children_named", &childrenNamed, py::arg("name"),
           "children_named(self, name)\n--\n\n"
           "Every child with this name, in order.\n\n"
           ">>> [e.get('name') for e in doc.root.find('level').children_named('enemy')]\n"
           "['wolf', 'wolf', 'bandit']\n")
      .def("find", &findPath, py::arg("path"),
           "find(self, path)\n--\n\n"
           "The group at a path of names separated by '/', each step the first\n"
           "child of that name, or with '[n]' after the name the n-th child of\n"
           "that name counted from 0. A backslash takes the next character as\n"
           "part of the name ('x\\\\/y' is the one name 'x/y'); the empty path is\n"
           "the group itself. None when a step names nothing.\n\n"
           ">>> doc.root.find('window').get('width')\n"
           "'1280'\n"
           ">>> doc.root.find('level/enemy[1]').attrib\n"
           "mappingproxy({'name': 'wolf', 'health': '40', 'damage': '6'})\n"
           ">>> doc.root.find('level/dragon') is None\n"
           "True\n")
      .def(
          "__iter__", [](const GroupHandle& self) { return ChildIterator(self); },
          "__iter__(self, /)\n--\n\nIterates over the child groups.")
      .def(
          "__eq__",
          [](const GroupHandle& self, py::handle other) {
            // Must come before the cast, which would throw for another type; comparing a group
            // with None or a string is simply false.
            if (!py::isinstance<GroupHandle>(other)) return false;
            return self.group == other.cast<const GroupHandle&>().group;
          },
          py::arg("other"),
          "__eq__(self, other)\n--\n\n"
          "Whether `other` is the same group of the same document.")
      .def(
          "__repr__",
          [](const GroupHandle& self) {
            // Python's repr does the quoting and escaping, so a raw document shows <vell.Group
            // b'game'>. Since the name is read through live(), even the repr of a group raises
            // ValueError after close().
            return "<vell.Group " +
                   py::repr(toPython(self.live().name(), self.document->raw()))
                       .cast<std::string>() +
                   ">";
          },
          "__repr__(self, /)\n--\n\n<vell.Group 'name'>");
  module.def(
      "_load_path",
      [](py::object path, bool raw, bool strict) {
        // The name's bytes as the system knows them (os.fsencode).
        const py::bytes name = py::module_::import("os").attr("fsencode")(path);
        // Copied with its length, so a null byte in the name survives into the string and the
        // check below can find it.
        std::string bytes(name);
        // As open() does: the system would stop reading the name at it.
        if (bytes.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
        // pybind11 takes over the unique_ptr as the holder of the new Document object. `path` is
        // the caller's own object, passed on for the filename of an OSError.
        return std::make_unique<OpenDocument>(std::move(bytes), raw, strict, path);
      },
      py::arg("path"), py::kw_only(), py::arg("raw") = false, py::arg("strict") = true,
      "Opens the binary file at `path` in place (see vell.load).");
  // Two lookups of one group give two Python objects that compare equal, so a hash by identity
  // would break the rule that equal objects hash alike. With None, hash(group) raises TypeError
  // and groups cannot be set members or dict keys.
  module.attr("Group").attr("__hash__") = py::none();
  // Shown as vell.Document and vell.Group, where users import them from;
  // vell.Document[str] and vell.Group[bytes] name them in annotations, as
  // re.Match[str] does, for the str of a document or the bytes of a raw one.
  for (const char* name : {"Document", "Group"}) {
    module.attr(name).attr("__module__") = "vell";
#if PY_VERSION_HEX >= 0x03090000
    // types.GenericAlias exists from Python 3.9 on, hence the guard. classmethod passes the class
    // as the first argument, so Group[bytes] calls GenericAlias(Group, bytes).
    module.attr(name).attr("__class_getitem__") =
        py::module_::import("builtins")
            .attr("classmethod")(py::module_::import("types").attr("GenericAlias"));
#endif
  }

  // Bound without a constructor, so Python code gets one only from iter(group). Returning itself
  // from __iter__ lets it stand in a `for` loop, while each new iter(group) starts again at the
  // first child.
  py::class_<ChildIterator>(module, "_ChildIterator")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &ChildIterator::next);
  // Also without a constructor: Document.groups() makes it. It can be walked once; another pass
  // needs another call to groups().
  py::class_<GroupWalk>(module, "_GroupWalk")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &GroupWalk::next);
}

}  // namespace vell::python
