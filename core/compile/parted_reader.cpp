#include "parted_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "bytes/threads.hpp"
#include "format/layout.hpp"
#include "text_reader.hpp"

#if VELL_THREADS
#include <latch>
#include <system_error>
#include <thread>
#endif

namespace vell::detail {

namespace {

// The most parts a text is read in: the parts are joined on one thread,
// and beyond a few the joining outweighs what more threads save.
constexpr std::size_t kMostParts = 8;

// `text` cut into up to `parts` runs of whole lines; each but the last ends
// with a line feed. The thread of every later part first finds the shape
// of the part before it, which takes about a sixth of reading it, and the
// strings a later part met first are numbered again when the parts are
// joined: the first part is made a little longer than the others (by
// measurement, on both the realistic and the nearly-distinct texts).
std::vector<std::string_view> cutIntoParts(std::string_view text, std::size_t parts) {
  constexpr double kLaterPartShare = 0.84;
  const double whole = 1 + kLaterPartShare * double(parts - 1);
  std::vector<std::string_view> cut;
  std::size_t start = 0;
  for (std::size_t i = 1; i < parts && start < text.size(); ++i) {
    const double share = (1 + kLaterPartShare * double(i - 1)) / whole;
    const std::size_t aim = std::max(start, std::size_t(double(text.size()) * share));
    const void* lineFeed = std::memchr(text.data() + aim, '\n', text.size() - aim);
    if (lineFeed == nullptr) break;
    const auto next = std::size_t(static_cast<const char*>(lineFeed) - text.data()) + 1;
    if (next >= text.size()) break;
    cut.push_back(text.substr(start, next - start));
    start = next;
  }
  cut.push_back(text.substr(start));
  return cut;
}

// Slice `i` of `count` about equal slices of [0, size): its first and end.
std::pair<std::size_t, std::size_t> sliceOf(std::size_t size, std::size_t i, std::size_t count) {
  return {size / count * i, i + 1 == count ? size : size / count * (i + 1)};
}

// Runs work(0) to work(count - 1) at once, each on a thread of its own but
// the first, which runs on this one; one after another where threads are
// missing or no more can be started.
template <class Work>
void runTogether(std::size_t count, const Work& work) {
#if VELL_THREADS
  std::vector<std::thread> threads;
  std::size_t started = 1;
  try {
    for (; started < count; ++started) threads.emplace_back(work, started);
  } catch (const std::system_error&) {
  }
  std::exception_ptr failure;
  try {
    work(std::size_t{0});
    for (std::size_t i = started; i < count; ++i) work(i);
  } catch (...) {
    failure = std::current_exception();
  }
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
#else
  for (std::size_t i = 0; i < count; ++i) work(i);
#endif
}

// One part as read apart from the others.
struct PartRead {
  std::string_view text;
  TextTree ownTree;  // every part's but the first, which is read into the result
  std::uint64_t recordBytes = 0;
  TextSourceReader::Edges edges;
  std::optional<Fault> fault;
  bool usable = false;  // read as one reader would have read it
};

// Reads one part into `into`. It throws nothing, being run on threads of
// its own: running out of memory leaves the part not usable, and the text
// is then read again in one go, which reports it.
void readPart(PartRead& part, TextTree& into, std::size_t startDepth, std::uint64_t linesBefore,
              bool last) {
  try {
    TextSourceReader reader(into);
    reader.expectBytes(part.text.size());
    if (startDepth != 0) reader.startInside(startDepth, linesBefore);
    part.fault = reader.read(part.text);
    if (!part.fault && last) part.fault = reader.finish();
    part.recordBytes = reader.recordBytes();
    part.edges = reader.edges();
    part.usable = !part.fault && (last || !reader.ended()) && !into.strings.overflowed();
  } catch (...) {
    part.usable = false;
  }
}

// Where part `k` starts, from the shapes of the parts before it: its depth
// and the lines before it; no depth where a part before it is not plain or
// would close the root.
struct PartStart {
  std::size_t depth = 0;
  std::uint64_t linesBefore = 0;
};
std::optional<PartStart> startOf(std::size_t k, const std::vector<LineRunShape>& shapes) {
  std::int64_t depth = 0;
  PartStart start;
  for (std::size_t j = 0; j < k; ++j) {
    const LineRunShape& shape = shapes[j];
    if (!shape.plain || (shape.lowest != INT64_MAX && depth + shape.lowest < 1)) return {};
    depth += shape.depthChange;
    start.linesBefore += shape.lines;
  }
  if (depth < 1) return {};
  start.depth = std::size_t(depth);
  return start;
}

// Reads every part after the first, each once the shapes of those before it
// are known, on threads of their own where there are threads; reads the
// first on this thread meanwhile.
void readAllParts(std::vector<PartRead>& parts, TextTree& tree) {
  const std::size_t count = parts.size();
  std::vector<LineRunShape> shapes(count - 1);
  auto readLater = [&](std::size_t k) {
    const std::optional<PartStart> start = startOf(k, shapes);
    if (start)
      readPart(parts[k], parts[k].ownTree, start->depth, start->linesBefore, k + 1 == count);
  };
#if VELL_THREADS
  // The thread of part k finds the shape of part k - 1, which no other
  // thread needs before all are known.
  std::latch shapesKnown(std::ptrdiff_t(count - 1));
  std::vector<std::thread> threads;
  threads.reserve(count - 1);
  try {
    for (std::size_t k = 1; k < count; ++k) {
      threads.emplace_back([&, k] {
        shapes[k - 1] = shapeOfLines(parts[k - 1].text, k == 1);
        shapesKnown.arrive_and_wait();
        readLater(k);
      });
    }
  } catch (const std::system_error&) {
    // Too few threads: the parts without one stay unread, so the text is
    // read again in one go.
    shapesKnown.count_down(std::ptrdiff_t(count - 1 - threads.size()));
  }
  readPart(parts[0], tree, 0, 0, false);
  for (std::thread& thread : threads) thread.join();
#else
  for (std::size_t k = 0; k + 1 < count; ++k) shapes[k] = shapeOfLines(parts[k].text, k == 0);
  readPart(parts[0], tree, 0, 0, false);
  for (std::size_t k = 1; k < count; ++k) readLater(k);
#endif
}

// A group open where the parts joined so far end: its attributes are
// tree.attributes[first, first + count) and then `more`.
struct StillOpen {
  std::uint32_t group;
  std::uint32_t first;
  std::uint32_t count;
  std::vector<TextAttribute> more;
};

void closeJoined(TextTree& tree, StillOpen& open, std::uint32_t end) {
  TextGroup& group = tree.groups[open.group];
  group.end = end;
  group.firstAttribute = open.first;
  group.attributeCount = open.count;
  if (open.more.empty()) return;
  // Its attributes came in more than one run: all of them are moved to the end.
  const auto first = std::uint32_t(tree.attributes.size());
  TextAttribute* to = tree.attributes.extend(open.count + open.more.size());
  std::copy_n(tree.attributes.data() + open.first, open.count, to);
  std::copy(open.more.begin(), open.more.end(), to + open.count);
  group.firstAttribute = first;
  group.attributeCount = std::uint32_t(open.count + open.more.size());
}

// Where a later part's groups and attributes go in the joined tree, and
// the numbers its strings have there.
struct PartPlace {
  std::uint32_t groupBase = 0;
  std::uint32_t attributeBase = 0;
  std::vector<std::uint32_t> number;
  TextAttribute renumbered(TextAttribute attribute) const {
    return {number[attribute.key], number[attribute.value]};
  }
};

// Adds the strings of the last part that `number` does not number yet to
// `joined`, unindexed, in the order the part met them, and numbers them.
// Copying them in is mostly the first touch of the store's fresh pages, so
// it is shared out: each thread counts the new strings of its slice of the
// part's table and their bytes, and once every slice's place in the store
// is known, copies its own in.
void addNewStrings(const StringTable& own, StringTable& joined, std::vector<std::uint32_t>& number,
                   std::size_t threads) {
  struct Room {
    std::uint32_t strings = 0;
    std::uint64_t bytes = 0;
  };
  const auto count = std::uint32_t(own.size());
  std::vector<Room> rooms(threads);
  runTogether(threads, [&](std::size_t i) {
    const auto [first, end] = sliceOf(count, i, threads);
    Room room;
    for (auto id = std::uint32_t(first); id < end; ++id) {
      if (number[id] != StringTable::kAbsent) continue;
      ++room.strings;
      room.bytes += own.at(id).size();
    }
    rooms[i] = room;
  });
  // Each slice's entry becomes what the slices before it take: where its
  // strings' numbers and bytes start in the room.
  Room all;
  for (Room& room : rooms) {
    const Room slice = room;
    room = all;
    all = {all.strings + slice.strings, all.bytes + slice.bytes};
  }
  if (all.strings == 0) return;
  const std::uint64_t storeEnd = joined.storedBytes();
  const std::optional<std::uint32_t> firstNew = joined.addUnindexedRoom(all.strings, all.bytes);
  if (!firstNew) return;
  runTogether(threads, [&](std::size_t i) {
    std::uint32_t next = *firstNew + rooms[i].strings;
    std::uint64_t start = storeEnd + rooms[i].bytes;
    const auto [first, end] = sliceOf(count, i, threads);
    for (auto id = std::uint32_t(first); id < end; ++id) {
      if (number[id] != StringTable::kAbsent) continue;
      const std::string_view text = own.at(id);
      joined.fillAdded(next, start, text);
      number[id] = next++;
      start += text.size();
    }
  });
}

// The numbers in `joined` of the strings of a later part's table: those
// the parts before it met are looked up, on every thread, and the rest are
// added in the order the part met them. After the last part nothing is
// looked up any more, so its new strings are not indexed.
void numberOn(const StringTable& own, StringTable& joined, std::vector<std::uint32_t>& number,
              bool lastPart, std::size_t threads) {
  const auto count = std::uint32_t(own.size());
  number.resize(count);
  runTogether(threads, [&](std::size_t i) {
    const auto [first, end] = sliceOf(count, i, threads);
    // A run of strings at a time: their slots are fetched before the first is compared.
    std::array<std::uint32_t, StringTable::kRunLength> hashes;
    for (auto run = std::uint32_t(first); run < end; run += StringTable::kRunLength) {
      const auto runEnd = std::uint32_t(std::min(end, run + StringTable::kRunLength));
      for (std::uint32_t id = run; id < runEnd; ++id) {
        hashes[id - run] = StringTable::hash(own.at(id));
        joined.expect(hashes[id - run]);
      }
      for (std::uint32_t id = run; id < runEnd; ++id)
        number[id] = joined.find(own.at(id), hashes[id - run]);
    }
  });
  if (lastPart) {
    addNewStrings(own, joined, number, threads);
    return;
  }
  for (std::uint32_t id = 0; id < count; ++id) {
    if (number[id] == StringTable::kAbsent) number[id] = joined.intern(own.at(id));
  }
}

// Copies the groups and attributes of the later parts into their places,
// renumbered, the work shared out among `threads`: slice i of every part
// goes to thread i.
void copyParts(const std::vector<PartRead>& parts, const std::vector<PartPlace>& places,
               TextTree& tree, std::size_t threads) {
  runTogether(threads, [&](std::size_t i) {
    for (std::size_t k = 1; k < parts.size(); ++k) {
      const TextTree& own = parts[k].ownTree;
      const PartPlace& place = places[k];
      const auto [firstGroup, groupsEnd] = sliceOf(own.groups.size(), i, threads);
      for (std::size_t g = firstGroup; g < groupsEnd; ++g) {
        const TextGroup& from = own.groups[g];
        tree.groups[place.groupBase + g] = {place.number[from.name],
                                            from.firstAttribute + place.attributeBase,
                                            from.attributeCount, from.end + place.groupBase};
      }
      const auto [firstAttribute, attributesEnd] = sliceOf(own.attributes.size(), i, threads);
      for (std::size_t a = firstAttribute; a < attributesEnd; ++a) {
        tree.attributes[place.attributeBase + a] = place.renumbered(own.attributes[a]);
      }
    }
  });
}

// Adds each part after the first to `tree`, which holds the first: its
// strings numbered on from the tree's, its groups and attributes after the
// tree's, and the groups it started inside given its attributes and
// closing lines. False where the parts do not fit together as one reader
// would have read them.
bool joinParts(std::vector<PartRead>& parts, TextTree& tree) {
  // Where each part goes; its new strings numbered on, in the order it met them.
  std::vector<PartPlace> places(parts.size());
  std::uint64_t recordBytes = parts[0].recordBytes;
  std::size_t groups = tree.groups.size();
  std::size_t attributes = tree.attributes.size();
  std::size_t depth = parts[0].edges.openAtEnd.size();
  for (std::size_t k = 1; k < parts.size(); ++k) {
    const PartRead& part = parts[k];
    const TextSourceReader::Edges& edges = part.edges;
    if (!part.usable || edges.startedInside.size() != depth) return false;
    recordBytes += part.recordBytes;
    if (!recordsFit(recordBytes)) return false;
    std::size_t closed = 0;
    for (const TextSourceReader::SpanningGroup& spanning : edges.startedInside)
      closed += spanning.closed;
    depth = depth - closed + edges.openAtEnd.size();

    const TextTree& own = part.ownTree;
    PartPlace& place = places[k];
    place.groupBase = std::uint32_t(groups);
    place.attributeBase = std::uint32_t(attributes);
    groups += own.groups.size();
    attributes += own.attributes.size();
    numberOn(own.strings, tree.strings, place.number, k + 1 == parts.size(), parts.size());
    if (tree.strings.overflowed()) return false;
  }
  if (depth != 0) return false;
  tree.groups.extend(groups - tree.groups.size());
  tree.attributes.extend(attributes - tree.attributes.size());
  copyParts(parts, places, tree, parts.size());

  // The groups open where a part ends, and what each later part adds to
  // them. The depths were checked above, so every part fits.
  std::vector<StillOpen> open;
  for (TextSourceReader::OpenAtEnd& group : parts[0].edges.openAtEnd) {
    open.push_back({group.group, group.first, group.count, std::move(group.more)});
  }
  for (std::size_t k = 1; k < parts.size(); ++k) {
    TextSourceReader::Edges& edges = parts[k].edges;
    const PartPlace& place = places[k];
    // The groups the part started inside close from the innermost out.
    std::size_t stillOpen = open.size();
    for (std::size_t level = 0; level < open.size(); ++level) {
      const TextSourceReader::SpanningGroup& spanning = edges.startedInside[level];
      stillOpen -= spanning.closed;
      for (const TextAttribute& attribute : spanning.attributes) {
        open[level].more.push_back(place.renumbered(attribute));
      }
      if (spanning.closed) closeJoined(tree, open[level], place.groupBase + spanning.end);
    }
    open.resize(stillOpen);
    for (const TextSourceReader::OpenAtEnd& atEnd : edges.openAtEnd) {
      StillOpen& added = open.emplace_back(StillOpen{
          atEnd.group + place.groupBase, atEnd.first + place.attributeBase, atEnd.count, {}});
      for (const TextAttribute& attribute : atEnd.more) {
        added.more.push_back(place.renumbered(attribute));
      }
    }
  }
  return true;
}

}  // namespace

#ifndef VELL_PARTED_READING_FROM
#define VELL_PARTED_READING_FROM (std::size_t{1} << 20)
#endif
std::size_t partedReadingFrom() { return VELL_PARTED_READING_FROM; }

std::size_t partsWorthReading(std::size_t bytes, unsigned threads) {
#if VELL_THREADS
  if (bytes < partedReadingFrom()) return 1;
  const unsigned processors = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(threads == 0 ? processors : std::min(threads, processors), 1,
                                 kMostParts);
#else
  (void)bytes;
  (void)threads;
  return 1;
#endif
}

bool readInParts(std::string_view text, TextTree& tree, std::size_t parts,
                 std::optional<Fault>& fault) {
  const std::vector<std::string_view> cut = cutIntoParts(text, std::min(parts, kMostParts));
  if (cut.size() < 2) return false;
  std::vector<PartRead> read(cut.size());
  for (std::size_t k = 0; k < cut.size(); ++k) read[k].text = cut[k];
  readAllParts(read, tree);
  // The first part is read exactly as one reader reads the text's start.
  if (read[0].fault) {
    fault = read[0].fault;
    return true;
  }
  if (read[0].usable && joinParts(read, tree)) return true;
  tree = TextTree();
  return false;
}

std::optional<Fault> readTextSourceInParts(std::string_view text, TextTree& tree,
                                           std::size_t parts) {
  std::optional<Fault> fault;
  if (readInParts(text, tree, parts, fault)) return fault;
  return readTextSource(text, tree);
}

}  // namespace vell::detail
