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

// An open document and the bytes it reads: the caller's buffer, held (and so
// locked) for the document's whole life, or a file the library loaded and
// keeps itself.
class OpenDocument {
 public:
  OpenDocument(py::handle data, bool raw, bool strict)
      : buffer_(std::make_unique<HeldBuffer>(data)), raw_(raw) {
    const Reading reading = readingOf(strict);
    opened([this, reading] { return Document::open(buffer_->bytes(), reading); });
  }
  OpenDocument(const std::string& path, bool raw, bool strict, const py::object& name)
      : raw_(raw) {
    const Reading reading = readingOf(strict);
    opened([&path, reading] { return Document::load(path, reading); }, name);
  }

  const Document& document() const { return *document_; }
  bool raw() const { return raw_; }

 private:
  // `name`: the file's name as the caller gave it, for an OSError.
  template <typename Open>
  void opened(Open open, const py::object& name = py::none()) {
    std::optional<Result<Document>> result;
    {
      py::gil_scoped_release unlocked;
      result.emplace(open());
    }
    if (!*result) raise(result->fault(), name);
    document_.emplace(std::move(result->value()));
  }

  std::unique_ptr<HeldBuffer> buffer_;
  std::optional<Document> document_;
  bool raw_;
};

// A group as Python holds it: the document's Python object comes along, so a
// group outlives every other reference to its document.
struct GroupHandle {
  py::object owner;
  const OpenDocument* document;
  Group group;

  GroupHandle with(Group other) const { return GroupHandle{owner, document, other}; }
  py::object text(std::string_view bytes) const { return toPython(bytes, document->raw()); }
};

GroupHandle rootOf(py::object owner) {
  const OpenDocument& document = owner.cast<const OpenDocument&>();
  return GroupHandle{std::move(owner), &document, document.document().root()};
}

py::list attributeList(const GroupHandle& self) {
  const AttributeRange attributes = self.group.attributes();
  py::list list(attributes.size());
  std::size_t at = 0;
  for (const Attribute attribute : attributes) {
    list[at++] = py::make_tuple(self.text(attribute.key), self.text(attribute.value));
  }
  return list;
}

py::list childList(const GroupHandle& self) {
  py::list list;
  for (const Group child : self.group.children()) list.append(py::cast(self.with(child)));
  return list;
}

py::list childrenNamed(const GroupHandle& self, py::handle name) {
  const LookupText lookup(name);
  py::list list;
  for (const Group child : self.group.children(lookup.bytes()))
    list.append(py::cast(self.with(child)));
  return list;
}

std::optional<std::string_view> valueOf(const GroupHandle& self, py::handle key) {
  const LookupText lookup(key);
  return self.group.attribute(lookup.bytes());
}

std::optional<GroupHandle> childNamed(const GroupHandle& self, py::handle name) {
  const LookupText lookup(name);
  if (std::optional<Group> child = self.group.child(lookup.bytes())) return self.with(*child);
  return std::nullopt;
}

std::optional<GroupHandle> findPath(const GroupHandle& self, py::handle path) {
  const LookupText lookup(path);
  if (std::optional<Group> found = self.group.find(lookup.bytes())) return self.with(*found);
  return std::nullopt;
}

// Iterates over one group's children.
class ChildIterator {
 public:
  explicit ChildIterator(const GroupHandle& parent)
      : parent_(parent), at_(parent.group.children().begin()) {}
  GroupHandle next() {
    if (at_ == ChildRange::iterator()) throw py::stop_iteration();
    const Group child = *at_;
    ++at_;
    return parent_.with(child);
  }

 private:
  GroupHandle parent_;
  ChildRange::iterator at_;
};

// Every group in document order (pre-order) with its depth, the root at 0,
// as the document's own walk gives them.
class GroupWalk {
 public:
  explicit GroupWalk(GroupHandle root)
      : root_(std::move(root)),
        range_(root_.document->document().groups()),
        at_(range_.begin()) {}
  py::tuple next() {
    if (at_ == range_.end()) throw py::stop_iteration();
    const Group group = *at_;
    ++at_;
    return py::make_tuple(group.depth(), root_.with(group));
  }

 private:
  GroupHandle root_;
  GroupRange range_;
  GroupRange::iterator at_;
};

}  // namespace

void addDocument(py::module_& module) {
  py::class_<OpenDocument>(module, "Document",
                           "A binary file opened in place: checked once, then read without\n"
                           "copying. The bytes given stay held (a bytearray cannot be resized,\n"
                           "an mmap not closed) as long as the document or any of its groups.")
      .def(py::init<py::handle, bool, bool>(), py::arg("data"), py::kw_only(),
           py::arg("raw") = false, py::arg("strict") = true,
           "Document(data, *, raw=False, strict=True)\n\n"
           "Opens the bytes of a binary file (any bytes-like object). Raises\n"
           "vell.Error for a damaged file, with the fault decompiling it gives:\n"
           "an offset that names no string, a link that leads nowhere, a file cut\n"
           "short. strict=False reads it as the programs do (what names no string\n"
           "reads as empty).\n"
           "Names, keys and values are str (UTF-8, bytes that are not UTF-8 kept\n"
           "with 'surrogateescape'); with raw=True they are bytes.")
      .def_property_readonly(
          "root", [](py::object self) { return rootOf(std::move(self)); }, "The root group.")
      .def(
          "groups", [](py::object self) { return GroupWalk(rootOf(std::move(self))); },
          "groups() -> Iterator[tuple[int, Group]]\n\n"
          "Every group in document order (pre-order) with its depth, the root at 0.")
      .def("__len__", [](const OpenDocument& self) { return self.document().groupCount(); },
           "The number of groups, the root included.")
      .def_property_readonly("raw", &OpenDocument::raw, "True when strings are given as bytes.");

  py::class_<GroupHandle>(module, "Group",
                          "One group of an open document. Keeps its document alive.")
      .def_property_readonly(
          "name", [](const GroupHandle& self) { return self.text(self.group.name()); },
          "The group's name.")
      .def_property_readonly("attributes", &attributeList,
                             "The attributes as a list of (key, value) pairs, in order.")
      .def_property_readonly("children", &childList, "The child groups as a list, in order.")
      .def(
          "__getitem__",
          [](const GroupHandle& self, py::handle key) {
            if (std::optional<std::string_view> value = valueOf(self, key))
              return self.text(*value);
            throw py::key_error(py::repr(key).cast<std::string>());
          },
          py::arg("key"), "The value of the first attribute with this key; KeyError when none.")
      .def(
          "get",
          [](const GroupHandle& self, py::handle key, py::object fallback) {
            if (std::optional<std::string_view> value = valueOf(self, key))
              return self.text(*value);
            return fallback;
          },
          py::arg("key"), py::arg("default") = py::none(),
          "get(key, default=None)\n\n"
          "The value of the first attribute with this key, or `default`.")
      .def("child", &childNamed, py::arg("name"),
           "child(name) -> Group | None\n\nThe first child with this name, if any.")
      .def("children_named", &childrenNamed, py::arg("name"),
           "children_named(name) -> list[Group]\n\nEvery child with this name, in order.")
      .def("find", &findPath, py::arg("path"),
           "find(path) -> Group | None\n\n"
           "The group at a path of names separated by '/' (\"a/b/c\"), each step\n"
           "the first child of that name; None when a step is missing.")
      .def(
          "__iter__", [](const GroupHandle& self) { return ChildIterator(self); },
          "Iterates over the child groups.")
      .def(
          "__eq__",
          [](const GroupHandle& self, py::handle other) {
            if (!py::isinstance<GroupHandle>(other)) return false;
            return self.group == other.cast<const GroupHandle&>().group;
          },
          py::arg("other"))
      .def("__repr__", [](const GroupHandle& self) {
        return "<vell.Group " +
               py::repr(toPython(self.group.name(), self.document->raw())).cast<std::string>() +
               ">";
      });
  module.def(
      "load",
      [](py::object path, bool raw, bool strict) {
        // The name's bytes as the system knows them (os.fsencode).
        const py::bytes name = py::module_::import("os").attr("fsencode")(path);
        return std::make_unique<OpenDocument>(std::string(name), raw, strict, path);
      },
      py::arg("path"), py::kw_only(), py::arg("raw") = false, py::arg("strict") = true,
      "load(path, *, raw=False, strict=True) -> Document\n\n"
      "Opens the binary file at `path` in place: the library maps it (or reads\n"
      "what cannot be mapped) and keeps it with the document. Raises OSError\n"
      "(FileNotFoundError, ...) when it cannot be opened, vell.Error when it\n"
      "is damaged.");
  module.attr("Group").attr("__hash__") = py::none();
  // Shown as vell.Document and vell.Group, where users import them from.
  for (const char* name : {"Document", "Group"}) module.attr(name).attr("__module__") = "vell";

  py::class_<ChildIterator>(module, "_ChildIterator")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &ChildIterator::next);
  py::class_<GroupWalk>(module, "_GroupWalk")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &GroupWalk::next);
}

}  // namespace vell::python
