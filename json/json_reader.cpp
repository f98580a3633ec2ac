// JSON to binary file. The JSON is parsed by nlohmann/json's event (SAX)
// interface, which keeps only a stack of the arrays and objects it is in;
// each event goes straight into the library's tree builder, which writes
// the binary file as compiling writes it.
// The JSON is read through one buffer (of a megabyte at most) that also
// counts lines, so a fault can name its line and column.
#include <algorithm>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <streambuf>
#include <vector>

#include "json_stream.hpp"
#include "vell/tree_builder.hpp"

namespace vell::json {

namespace {

// The buffer starts small and doubles with each piece up to a megabyte, so
// a short JSON text costs little and a long one is read in large pieces.
constexpr std::size_t kFirstPieceBytes = std::size_t{4} << 10;
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// The source as a stream buffer for the parser, keeping count of what has
// been consumed: the byte position and the line of everything before the
// current piece.
class CountingBuffer final : public std::streambuf {
 public:
  explicit CountingBuffer(ByteSource& source)
      : source_(source), piece_(new char[kFirstPieceBytes]), room_(kFirstPieceBytes) {}

  bool readFailed() const { return readFailed_; }

  // The line and column of the last byte consumed (1, 1 before any).
  std::pair<std::uint64_t, std::uint64_t> place() const {
    std::uint64_t line = linesBefore_;
    std::uint64_t lineStart = lineStartBefore_;
    const char* consumedEnd = gptr() ? gptr() : piece_.get();
    for (const char* p = piece_.get(); p < consumedEnd; ++p) {
      // A line feed ends its line: the byte after it starts the next.
      if (*p == '\n' && p + 1 < consumedEnd) {
        ++line;
        lineStart = pieceStart_ + std::uint64_t(p + 1 - piece_.get());
      }
    }
    const std::uint64_t consumed = pieceStart_ + std::uint64_t(consumedEnd - piece_.get());
    return {line, consumed == lineStart ? 1 : consumed - lineStart};
  }

 protected:
  int_type underflow() override {
    if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // The piece is done: its lines go into the counts before the next one.
    if (const char* end = egptr()) {
      for (const char* p = piece_.get(); p < end; ++p) {
        if (*p == '\n') {
          ++linesBefore_;
          lineStartBefore_ = pieceStart_ + std::uint64_t(p + 1 - piece_.get());
        }
      }
      pieceStart_ += std::uint64_t(end - piece_.get());
      if (room_ < kPieceBytes) {
        room_ *= 2;
        piece_.reset(new char[room_]);
      }
    }
    const std::optional<std::size_t> got = source_.read(piece_.get(), room_);
    if (!got) readFailed_ = true;
    const std::size_t size = got.value_or(0);
    setg(piece_.get(), piece_.get(), piece_.get() + size);
    return size == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
  }

 private:
  ByteSource& source_;
  std::unique_ptr<char[]> piece_;
  std::size_t room_;
  std::uint64_t pieceStart_ = 0;
  std::uint64_t linesBefore_ = 1;
  std::uint64_t lineStartBefore_ = 0;
  bool readFailed_ = false;
};

// What the next JSON value must be.
enum class Expect {
  rootGroup,
  member,           // a key of a group's object, or its end
  name,             // a string
  attributes,       // an array of pairs
  pairOrEnd,        // a pair, or the end of the attributes
  pairString,       // the key or value of a pair
  pairEnd,          // the end of a pair after its two strings
  children,         // an array of groups
  groupOrEnd,       // a group, or the end of the children
  base64Key,        // the key "base64" of a string object
  base64Text,       // its string
  stringObjectEnd,  // the end of the string object
  nothing,          // the root group has ended
};

std::string_view whatWasExpected(Expect expect) {
  switch (expect) {
    case Expect::rootGroup:
    case Expect::groupOrEnd: return "expected a group object {\"name\": ...}";
    case Expect::member: return "expected \"name\", \"attributes\" or \"children\"";
    case Expect::name:
    case Expect::pairString: return "expected a string or {\"base64\": ...}";
    case Expect::attributes: return "expected an array of [key, value] pairs";
    case Expect::pairOrEnd: return "expected a [key, value] pair";
    case Expect::pairEnd: return "a pair holds exactly two strings";
    case Expect::children: return "expected an array of group objects";
    case Expect::base64Key:
    case Expect::stringObjectEnd: return "a string object holds exactly one member, \"base64\"";
    case Expect::base64Text: return "expected a Base64 string";
    case Expect::nothing: return "the root group has ended";
  }
  return "unexpected value";
}

// nlohmann/json's id for a number too large to read.
constexpr int kNumberOverflow = 406;

// Text from the JSON quoted in a fault, cut to its first 40 bytes (not
// inside a UTF-8 character) and "...": a fault stays one short line
// whatever the JSON holds.
std::string cutShort(std::string_view text) {
  constexpr std::size_t kQuoted = 40;
  if (text.size() <= kQuoted) return std::string(text);
  std::size_t end = kQuoted;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "...";
}

// Feeds the parser's events to the tree builder. A group's members come in
// any order: it is opened without a name and named when "name" comes.
class TreeEvents final : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit TreeEvents(TreeBuilder& tree) : tree_(tree) {}

  // Why the parse stopped, when it stopped early: a message, and whether the
  // parser itself found it (in the syntax) rather than this builder.
  const std::string& fault() const { return fault_; }
  const std::optional<Fault>& conversionFault() const { return conversionFault_; }

  bool null() override { return refuse(); }
  bool boolean(bool) override { return refuse(); }
  bool number_integer(number_integer_t) override { return refuse(); }
  bool number_unsigned(number_unsigned_t) override { return refuse(); }
  bool number_float(number_float_t, const string_t&) override { return refuse(); }
  bool binary(binary_t&) override { return refuse(); }

  bool string(string_t& text) override {
    switch (expect_) {
      case Expect::name:
      case Expect::pairString: return take(text);
      case Expect::base64Text: {
        std::optional<std::string> bytes = fromBase64(text);
        if (!bytes) return stop("not standard Base64 (A-Z a-z 0-9 + / with = padding)");
        decoded_ = std::move(*bytes);
        expect_ = Expect::stringObjectEnd;
        return true;
      }
      default: return refuse();
    }
  }

  bool start_object(std::size_t) override {
    switch (expect_) {
      case Expect::rootGroup:
      case Expect::groupOrEnd: return openGroup();
      case Expect::name:
      case Expect::pairString:
        resumeAfterString_ = expect_;
        expect_ = Expect::base64Key;
        return true;
      default: return refuse();
    }
  }

  bool key(string_t& name) override {
    if (expect_ == Expect::base64Key) {
      if (name != "base64") return refuse();
      expect_ = Expect::base64Text;
      return true;
    }
    if (expect_ != Expect::member) return refuse();
    OpenGroup& group = open_.back();
    bool* seen = nullptr;
    Expect next{};
    if (name == "name") {
      seen = &group.named;
      next = Expect::name;
    } else if (name == "attributes") {
      seen = &group.attributesSeen;
      next = Expect::attributes;
    } else if (name == "children") {
      seen = &group.childrenSeen;
      next = Expect::children;
    } else {
      return stop("unknown member \"" + cutShort(name) +
                  "\" (a group has \"name\", \"attributes\" and \"children\")");
    }
    if (*seen) return stop("\"" + std::string(name) + "\" given twice in one group");
    *seen = true;
    expect_ = next;
    return true;
  }

  bool end_object() override {
    if (expect_ == Expect::stringObjectEnd) {
      expect_ = resumeAfterString_;
      return take(decoded_);
    }
    if (expect_ != Expect::member) return refuse();
    return closeGroup();
  }

  bool start_array(std::size_t) override {
    switch (expect_) {
      case Expect::attributes: expect_ = Expect::pairOrEnd; return true;
      case Expect::pairOrEnd:
        pairStrings_ = 0;
        expect_ = Expect::pairString;
        return true;
      case Expect::children: expect_ = Expect::groupOrEnd; return true;
      default: return refuse();
    }
  }

  bool end_array() override {
    switch (expect_) {
      case Expect::pairEnd: {
        if (!convert(tree_.attribute(key_, value_))) return false;
        expect_ = Expect::pairOrEnd;
        return true;
      }
      case Expect::pairOrEnd:
      case Expect::groupOrEnd: expect_ = Expect::member; return true;
      case Expect::pairString: return stop("a pair holds exactly two strings");
      default: return refuse();
    }
  }

  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    // A number too large for a double: numbers are refused wherever they
    // stand, so it gets the words any number there gets.
    if (ex.id == kNumberOverflow) return refuse();
    // The parser's own message after its place ("... column N: "): the place
    // is counted here in the same way as for every other fault.
    std::string_view message = ex.what();
    const std::size_t column = message.find("column ");
    if (column != std::string_view::npos) {
      const std::size_t colon = message.find(": ", column);
      if (colon != std::string_view::npos) message.remove_prefix(colon + 2);
    }
    // The token it quotes ("last read: '...'", maybe then "; expected X")
    // can be a whole long string or number.
    constexpr std::string_view kLastRead = "; last read: '";
    constexpr std::string_view kExpected = "'; expected ";
    constexpr std::size_t kLongestExpected = 64;  // "; expected" names a kind of token
    const std::size_t quoted = message.find(kLastRead);
    if (quoted == std::string_view::npos) return stop(std::string(message));
    std::string_view token = message.substr(quoted + kLastRead.size());
    std::string_view after = "'";
    const std::size_t expected = token.rfind(kExpected);
    if (expected != std::string_view::npos && token.size() - expected <= kLongestExpected) {
      after = token.substr(expected);
      token = token.substr(0, expected);
    } else if (!token.empty() && token.back() == '\'') {
      token.remove_suffix(1);
    }
    return stop(std::string(message.substr(0, quoted + kLastRead.size())) + cutShort(token) +
                std::string(after));
  }

  bool finished() const { return expect_ == Expect::nothing; }

 private:
  struct OpenGroup {
    bool named = false;
    bool attributesSeen = false;
    bool childrenSeen = false;
  };

  // False, keeping the fault, when the builder refused.
  bool convert(std::optional<Fault> fault) {
    if (!fault) return true;
    conversionFault_ = std::move(fault);
    return false;
  }

  bool stop(std::string message) {
    fault_ = std::move(message);
    return false;
  }
  bool refuse() { return stop(std::string(whatWasExpected(expect_))); }

  bool openGroup() {
    if (!convert(tree_.openGroup({}))) return false;
    open_.push_back(OpenGroup{});
    expect_ = Expect::member;
    return true;
  }

  bool closeGroup() {
    if (!open_.back().named) return stop("a group object needs a \"name\"");
    tree_.closeGroup();
    open_.pop_back();
    expect_ = open_.empty() ? Expect::nothing : Expect::groupOrEnd;
    return true;
  }

  // A string's bytes for the name or the pair that waits for one.
  bool take(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos) {
      return stop("a string holds a zero byte, which a binary file cannot store");
    }
    if (expect_ == Expect::name) {
      tree_.renameGroup(bytes);
      open_.back().named = true;
      expect_ = Expect::member;
    } else if (pairStrings_++ == 0) {
      key_.assign(bytes);
    } else {
      value_.assign(bytes);
      expect_ = Expect::pairEnd;
    }
    return true;
  }

  TreeBuilder& tree_;
  Expect expect_ = Expect::rootGroup;
  Expect resumeAfterString_ = Expect::name;
  std::vector<OpenGroup> open_;
  std::string key_;  // the pair's strings, until it ends
  std::string value_;
  int pairStrings_ = 0;
  std::string decoded_;
  std::string fault_;
  std::optional<Fault> conversionFault_;
};

// The whole of a string as a source.
class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string_view text) : text_(text) {}
  std::optional<std::size_t> read(char* into, std::size_t room) override {
    const std::size_t n = std::min(room, text_.size());
    std::copy_n(text_.data(), n, into);
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
};

}  // namespace

std::optional<JsonReadFault> compileJsonFrom(ByteSource& source, ByteSink& sink) {
  try {
    TreeBuilder tree;
    CountingBuffer buffer(source);
    std::istream stream(&buffer);
    TreeEvents events(tree);
    const bool parsed = nlohmann::json::sax_parse(stream, &events);
    if (buffer.readFailed()) return source.readFault();
    if (events.conversionFault()) return *events.conversionFault();
    if (!parsed || !events.finished()) {
      const auto [line, column] = buffer.place();
      return JsonFault{line, column, events.fault().empty() ? "incomplete" : events.fault()};
    }
    if (auto fault = tree.finish(sink)) return fault;
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

JsonToBinary jsonToBinary(std::string_view json) {
  try {
    std::string binary;
    StringSink sink(binary);
    StringSource source(json);
    std::optional<JsonReadFault> fault = compileJsonFrom(source, sink);
    if (!fault) return binary;
    if (auto* jsonFault = std::get_if<JsonFault>(&*fault)) return std::move(*jsonFault);
    return std::get<Fault>(*fault);
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

}  // namespace vell::json
