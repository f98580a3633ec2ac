// The C interface: the same conversions and documents as the C++ interface,
// with faults as codes. Outputs are written straight into one malloc'd block
// of their exact size, so a result is made once and handed over as it is.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "c_arguments.hpp"
#include "c_document.hpp"
#include "fault/fault_table.hpp"
#include "format/layout.hpp"
#include "vell/c_fault.hpp"
#include "vell/document.hpp"
#include "vell/naming.hpp"
#include "vell/reading.hpp"
#include "vell/stream.hpp"
#include "vell/vell.h"
#include "vell/version.hpp"

namespace {

using vell::Fault;
using vell::FaultKind;

// A library kind's code is its number: the codes are fixed, and kinds are
// only ever added. Files that cannot be opened are no code of their own.
static_assert(VELL_TEXT_BLANK == int(FaultKind::textBlank) &&
                  VELL_FIRST_LINE == int(FaultKind::firstLine) &&
                  VELL_INDENTATION == int(FaultKind::indentation) &&
                  VELL_VALUE_AFTER_EQUALS == int(FaultKind::valueAfterEquals) &&
                  VELL_BRACKET_COUNT == int(FaultKind::bracketCount) &&
                  VELL_TOO_LARGE == int(FaultKind::tooLarge) &&
                  VELL_OUT_OF_MEMORY == int(FaultKind::outOfMemory) &&
                  VELL_BINARY_BLANK == int(FaultKind::binaryBlank) &&
                  VELL_NO_ENTRIES == int(FaultKind::noEntries) &&
                  VELL_DAMAGED_TOO_SHORT == int(FaultKind::damagedTooShort) &&
                  VELL_DAMAGED_POOL_START == int(FaultKind::damagedPoolStart) &&
                  VELL_DAMAGED_UNTERMINATED == int(FaultKind::damagedUnterminated) &&
                  VELL_DAMAGED_RECORD_OVERRUN == int(FaultKind::damagedRecordOverrun) &&
                  VELL_DAMAGED_ROOT_SIBLING == int(FaultKind::damagedRootSibling) &&
                  VELL_DAMAGED_TOO_LARGE == int(FaultKind::damagedTooLarge) &&
                  VELL_DAMAGED_HEADER == int(FaultKind::damagedHeader) &&
                  VELL_DAMAGED_OFFSET == int(FaultKind::damagedOffset) &&
                  VELL_DAMAGED_OFFSET_PAST_END == int(FaultKind::damagedOffsetPastEnd) &&
                  VELL_DAMAGED_LINK == int(FaultKind::damagedLink) &&
                  VELL_DAMAGED_STRAY_RECORD == int(FaultKind::damagedStrayRecord) &&
                  VELL_DAMAGED_ATTRIBUTE_COUNT == int(FaultKind::damagedAttributeCount) &&
                  VELL_NOT_TEXTABLE == int(FaultKind::notTextable) &&
                  VELL_TEXT_SOURCE == int(FaultKind::textSource) &&
                  VELL_TEXT_SOURCE + 1 == int(FaultKind::outputNotOpened),
              "each library kind has the C code of its number");
// With n kinds the numbers run from 0 to n - 1, so n may equal the code of a refused argument
// without a clash.
static_assert(vell::detail::kLibraryFaultKinds <= std::size_t(VELL_INVALID_ARGUMENT),
              "no library kind's number is the code of a refused argument");

// The refused argument's text: no console program prints it, as none calls
// the C interface.
constexpr std::string_view kInvalidArgumentText =
    "Error: Invalid argument (NULL where bytes or a path are needed, or a number no constant "
    "names)";

vell_code codeOf(FaultKind kind) {
  const auto number = std::size_t(kind);
  // The range is tested first, so faultText is asked only about kinds the library counts. Kinds
  // about files share VELL_OTHER, as the C interface opens none.
  if (number >= vell::detail::kLibraryFaultKinds || vell::detail::faultText(kind).aboutFiles) {
    return VELL_OTHER;
  }
  return vell_code(number);
}

// The library kind a code's number names, if any.
std::optional<FaultKind> kindOf(long long code) {
  // 0 is VELL_OK and no kind. The sign is tested before the cast, which would turn a negative
  // number into a large positive one.
  if (code <= 0 || std::size_t(code) >= vell::detail::kLibraryFaultKinds) return std::nullopt;
  // Mirrors codeOf: a kind that it reports as VELL_OTHER cannot be reached by its number either.
  if (vell::detail::faultText(FaultKind(code)).aboutFiles) return std::nullopt;
  return FaultKind(code);
}

using vell::detail::missingBytes;
using vell::detail::numberIn;
using vell::detail::refuseArgument;

// Copies `text` into a fixed field, cut to fit with its terminating zero.
template <std::size_t N>
void setText(char (&field)[N], std::string_view text) {
  // N counts the terminating zero: a field of 8 takes a text of 7 bytes whole, while one of 8
  // bytes is cut to its first 7.
  const std::size_t length = text.size() < N ? text.size() : N - 1;
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// The message in both wordings, with no reason.
void setMessage(vell_fault& out, std::string_view text) {
  setText(out.message, text);
  setText(out.own_message, text);
  out.reason[0] = '\0';
}

// Works out the code before anything that allocates, so the code is given back even when no text
// can be made. `out` may be NULL; the code is then all the caller learns.
vell_code report(const Fault& fault, vell_fault* out) {
  const vell_code code = codeOf(fault.kind());
  if (out) {
    out->code = code;
    out->line = fault.line();
    out->position = fault.position();
    // message() allocates; without the memory for it the code still tells.
    try {
      // setMessage puts the one text in both wordings and clears the reason; the two lines after
      // it then overwrite those fields, so they must follow it.
      setMessage(*out, fault.message());
      setText(out->own_message, fault.ownMessage());
      setText(out->reason, fault.reason());
    } catch (const std::bad_alloc&) {
      // Any of the three texts can fail to be made; all are blanked then, so that no half-filled
      // mix of old and new wording is left.
      setMessage(*out, "");
    }
  }
  return code;
}

// Resets the position and the texts too, so a vell_fault used again after a failed call keeps
// nothing of the earlier fault.
vell_code succeed(vell_fault* out) {
  if (out) {
    out->code = VELL_OK;
    out->line = 0;
    out->position = 0;
    setMessage(*out, "");
  }
  return VELL_OK;
}

// One block of the output's exact size, told before the first write.
class MallocSink final : public vell::ByteSink {
 public:
  // Frees the block of a conversion that failed or whose result nobody asked for; after handOver
  // the pointer is null and free does nothing.
  ~MallocSink() override { std::free(data_); }
  bool wantsSize() const override { return true; }
  void expect(std::uint64_t bytes) override {
    // The extra byte must not wrap the size: where size_t has 32 bits, 4294967295 bytes plus one
    // would ask malloc for 0. The exception reaches convertInto, which reports it as out of
    // memory.
    if (bytes > SIZE_MAX - 1) throw std::bad_alloc();
    // One byte more than needed, so that an empty output is a block too.
    data_ = static_cast<char*>(std::malloc(std::size_t(bytes) + 1));
    if (!data_) throw std::bad_alloc();
    // The spare byte is left out of the capacity, so writes can fill only what was announced.
    capacity_ = std::size_t(bytes);
  }
  bool write(std::string_view bytes) override {
    // size_ never passes capacity_, so the subtraction cannot wrap, as adding the two sizes could.
    // With a capacity of 10 and 7 bytes written, 3 more fit and 4 are refused. Before expect there
    // is no block, and the write is refused too.
    if (!data_ || bytes.size() > capacity_ - size_) return false;
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
    return true;
  }
  // The caller owns the block from here on. Clearing data_ keeps the destructor from freeing it a
  // second time.
  void handOver(vell_bytes& out) {
    out.data = data_;
    out.size = size_;
    data_ = nullptr;
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

template <typename Convert>
vell_code convertInto(const char* input, size_t size, vell_bytes* out, vell_fault* fault,
                      Convert convert) {
  if (out) *out = vell_bytes{nullptr, 0};
  if (missingBytes(input, size)) return refuseArgument(fault);
  const std::string_view bytes = size ? std::string_view(input, size) : std::string_view();
  try {
    // Lives inside the try block, so its memory is released on every way out, before the catch
    // reports the lack of memory.
    MallocSink sink;
    if (std::optional<Fault> failed = convert(bytes, sink)) return report(*failed, fault);
    // With `out` NULL the conversion still runs in full for its code, and the sink frees the
    // block.
    if (out) sink.handOver(*out);
    return succeed(fault);
  } catch (const std::bad_alloc&) {
    return report(Fault(FaultKind::outOfMemory), fault);
  }
}

}  // namespace

namespace vell {

vell_code reportToC(const std::optional<Fault>& fault, vell_fault* out) {
  return fault ? report(*fault, out) : succeed(out);
}

// Copies `bytes`, which stay the caller's, into a block to be freed with vell_bytes_free. A failed
// malloc comes back as a code, not as an exception, and leaves `*out` empty.
vell_code handOverToC(std::string_view bytes, vell_bytes* out, vell_fault* fault) {
  if (out) *out = vell_bytes{nullptr, 0};
  // One byte more than needed, so that empty bytes are a block too.
  char* block = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (!block) return report(Fault(FaultKind::outOfMemory), fault);
  // An empty view may hold a null pointer, which memcpy must not be given even for 0 bytes.
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  if (out) {
    *out = vell_bytes{block, bytes.size()};
  } else {
    std::free(block);
  }
  return succeed(fault);
}

}  // namespace vell

namespace vell::detail {

vell_code refuseArgument(vell_fault* fault) {
  if (fault) {
    fault->code = VELL_INVALID_ARGUMENT;
    fault->line = 0;
    fault->position = 0;
    // The text is a constant, so unlike in report nothing is allocated and nothing can fail.
    setMessage(*fault, kInvalidArgumentText);
  }
  return VELL_INVALID_ARGUMENT;
}

// On a fault `*document` is not touched; vell_document_open_read has set it to NULL beforehand. It
// also catches the bad_alloc that `new` can throw here.
vell_code handOverDocument(Result<Document> opened, vell_document** document, vell_fault* fault) {
  if (!opened) return report(opened.fault(), fault);
  auto made = new vell_document(std::move(*opened));
  if (document) {
    *document = made;
  } else {
    delete made;
  }
  return succeed(fault);
}

}  // namespace vell::detail

namespace {

std::uint32_t numberOf(const std::optional<vell::Group>& group) {
  return group ? std::uint32_t(group->index()) : VELL_NO_GROUP;
}

}  // namespace

extern "C" {

const char* vell_version(void) { return vell::kVersionText; }

vell_form vell_detect(const char* bytes, size_t size) {
  // There is no way to report a fault here, so NULL counts as empty input whatever the size says.
  switch (vell::detect(bytes && size ? std::string_view(bytes, size) : std::string_view())) {
    case vell::Form::empty: return VELL_FORM_EMPTY;
    case vell::Form::binary: return VELL_FORM_BINARY;
    // Leaves the switch rather than returning, so that the function ends in a return for any value
    // of the enum.
    case vell::Form::text: break;
  }
  return VELL_FORM_TEXT;
}

int vell_is_binary(const char* bytes, size_t size) {
  return vell_detect(bytes, size) == VELL_FORM_BINARY;
}

vell_code vell_compile(const char* text, size_t size, vell_bytes* out, vell_fault* fault) {
  return convertInto(text, size, out, fault, [](std::string_view bytes, MallocSink& sink) {
    return vell::compile(bytes, sink);
  });
}

vell_code vell_decompile(const char* binary, size_t size, vell_bytes* out, vell_fault* fault) {
  return vell_decompile_read(binary, size, VELL_READ_STRICT, out, fault);
}

vell_code vell_decompile_read(const char* binary, size_t size, vell_reading reading,
                              vell_bytes* out, vell_fault* fault) {
  const std::optional<vell::Reading> read = vell::detail::readingFrom(reading);
  if (!read) {
    // convertInto, which otherwise empties the output, is not reached on this path.
    if (out) *out = vell_bytes{nullptr, 0};
    return refuseArgument(fault);
  }
  return convertInto(binary, size, out, fault, [read](std::string_view bytes, MallocSink& sink) {
    return vell::decompile(bytes, sink, *read);
  });
}

vell_code vell_output_name(const char* name, size_t size, vell_form form, vell_bytes* out) {
  if (out) *out = vell_bytes{nullptr, 0};
  const std::optional<vell_form> named = vell::detail::formFrom(form);
  if (!named || missingBytes(name, size)) return VELL_INVALID_ARGUMENT;
  const std::string_view given = size ? std::string_view(name, size) : std::string_view();
  try {
    return vell::handOverToC(
        *named == VELL_FORM_BINARY ? vell::decompiledName(given) : vell::compiledName(given), out,
        nullptr);
  } catch (const std::bad_alloc&) {
    return VELL_OUT_OF_MEMORY;
  }
}

void vell_bytes_free(vell_bytes* bytes) {
  if (!bytes) return;
  // Resetting the struct afterwards makes a second call on it harmless, since free takes a null
  // pointer.
  std::free(bytes->data);
  *bytes = vell_bytes{nullptr, 0};
}

void vell_fault_describe(vell_code code, uint64_t line, vell_fault* fault) {
  if (!fault) return;
  // Any number may come: it is looked at as a number, and one that names no
  // code is handed back as it came, bytes and all.
  const long long number = numberIn(code);
  if (number == VELL_OK) {
    succeed(fault);
    return;
  }
  // Builds a fault from the code and line alone, so the texts are those of the kind and the
  // position is what such a Fault starts with.
  if (std::optional<FaultKind> kind = kindOf(number)) {
    report(Fault(*kind, line), fault);
    return;
  }
  if (number == VELL_INVALID_ARGUMENT) {
    refuseArgument(fault);
    // refuseArgument sets the line to 0, so the given one has to be stored after it.
    fault->line = line;
    return;
  }
  // The bytes are copied because loading a number that no constant names as the enum may be
  // undefined.
  std::memcpy(&fault->code, &code, sizeof fault->code);
  fault->line = line;
  fault->position = 0;
  setMessage(*fault, "");
}

vell_code vell_document_open(const char* bytes, size_t size, vell_document** document,
                             vell_fault* fault) {
  return vell_document_open_read(bytes, size, VELL_READ_STRICT, document, fault);
}

vell_code vell_document_open_read(const char* bytes, size_t size, vell_reading reading,
                                  vell_document** document, vell_fault* fault) {
  if (document) *document = nullptr;
  const std::optional<vell::Reading> read = vell::detail::readingFrom(reading);
  if (!read || missingBytes(bytes, size)) return refuseArgument(fault);
  try {
    return vell::detail::handOverDocument(
        vell::Document::open(size ? std::string_view(bytes, size) : std::string_view(), *read),
        document, fault);
  } catch (const std::bad_alloc&) {
    return report(Fault(FaultKind::outOfMemory), fault);
  }
}

// Takes NULL as well, since deleting a null pointer does nothing.
void vell_document_close(vell_document* document) { delete document; }

uint32_t vell_document_group_count(const vell_document* document) {
  return document ? std::uint32_t(document->document.groupCount()) : 0;
}

vell_string vell_group_name(const vell_document* document, uint32_t group) {
  const std::optional<vell::Group> found = document ? document->at(group) : std::nullopt;
  // A missing group gives a pointer to an empty string, not NULL, so it looks the same as a group
  // with an empty name.
  if (!found) return vell_string{"", 0};
  const std::string_view name = found->name();
  // The name is not copied and need not end in a zero: callers must go by the size and must not
  // free it.
  return vell_string{name.data(), name.size()};
}

uint32_t vell_group_parent(const vell_document* document, uint32_t group) {
  const std::optional<vell::Group> found = document ? document->at(group) : std::nullopt;
  return found ? numberOf(found->parent()) : VELL_NO_GROUP;
}

// Together with vell_group_next_sibling this walks the children of a group: start here and go on
// until VELL_NO_GROUP comes back.
uint32_t vell_group_first_child(const vell_document* document, uint32_t group) {
  const std::optional<vell::Group> found = document ? document->at(group) : std::nullopt;
  if (!found) return VELL_NO_GROUP;
  const vell::ChildRange children = found->children();
  // The range is tested first, as an empty one has no first element to read.
  return children.empty() ? VELL_NO_GROUP : std::uint32_t((*children.begin()).index());
}

uint32_t vell_group_next_sibling(const vell_document* document, uint32_t group) {
  const std::optional<vell::Group> found = document ? document->at(group) : std::nullopt;
  return found ? numberOf(found->nextSibling()) : VELL_NO_GROUP;
}

size_t vell_group_depth(const vell_document* document, uint32_t group) {
  const std::optional<vell::Group> found = document ? document->at(group) : std::nullopt;
  // 0 also stands for a group that does not exist, so the depth alone does not prove that there is
  // one.
  return found ? found->depth() : 0;
}

uint32_t vell_group_find(const vell_document* document, uint32_t group, const char* path,
                         size_t size) {
  const std::optional<vell::Group> found = document ? document->at(group) : std::nullopt;
  // NULL is taken only with size 0, and is then searched for as an empty path.
  if (!found || (!path && size != 0)) return VELL_NO_GROUP;
  return numberOf(found->find(size ? std::string_view(path, size) : std::string_view()));
}

vell_code vell_group_path(const vell_document* document, uint32_t group, vell_bytes* out) {
  if (out) *out = vell_bytes{nullptr, 0};
  const std::optional<vell::Group> found = document ? document->at(group) : std::nullopt;
  // The one code here that is not about memory: the number names no group, or the document is
  // NULL.
  if (!found) return VELL_OTHER;
  try {
    return vell::handOverToC(found->path(), out, nullptr);
  } catch (const std::bad_alloc&) {
    return VELL_OUT_OF_MEMORY;
  }
}

size_t vell_group_attribute_count(const vell_document* document, uint32_t group) {
  const std::optional<vell::Group> found = document ? document->at(group) : std::nullopt;
  return found ? found->attributes().size() : 0;
}

// Attributes are reached by stepping an iterator, and the document remembers where the last call
// stopped. The cursor changes although the document is const, so calls for the same document must
// not run at the same time.
int vell_group_attribute(const vell_document* document, uint32_t group, size_t index,
                         vell_string* key, vell_string* value) {
  const std::optional<vell::Group> found = document ? document->at(group) : std::nullopt;
  if (!found) return 0;
  const vell::AttributeRange attributes = found->attributes();
  if (index >= attributes.size()) return 0;
  // The cursor only moves forward, so another group or a smaller index starts again at the first
  // attribute. cursorGroup begins as VELL_NO_GROUP, which sends the first read through here too.
  if (document->cursorGroup != group || document->cursorIndex > index) {
    document->cursorGroup = group;
    document->cursorIndex = 0;
    document->cursor = attributes.begin();
  }
  // From index 5, a call for 8 takes three steps and a repeated call for 5 none; a call for 3 has
  // been reset to 0 above and takes three. The bounds test above keeps the steps inside the range.
  for (; document->cursorIndex < index; ++document->cursorIndex) ++document->cursor;
  const vell::Attribute attribute = *document->cursor;
  if (key) *key = vell_string{attribute.key.data(), attribute.key.size()};
  if (value) *value = vell_string{attribute.value.data(), attribute.value.size()};
  return 1;
}

}  // extern "C"
