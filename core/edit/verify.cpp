// vell::verify: a binary file that opens may still hold words that
// decompiling quietly reads as nothing. Each is named here with its position.
#include <algorithm>
#include <new>
#include <string>

#include "decompile/binary_walk.hpp"
#include "vell/lint.hpp"

namespace vell {

namespace {

// Turns each word that would be read as nothing, or that the text form cannot hold, into a
// warning. It keeps references to the file and the warning list, so both must outlive it.
class BinaryCheck {
 public:
  BinaryCheck(const detail::BinaryFile& file, std::vector<Warning>& warnings)
      : binary_(file), file_(file.file), poolStart_(file.poolStart), warnings_(warnings) {}

  void run() {
    // The records lie back to back up to the pool: the walk has checked
    // that. The counts are read again, so where the caller's bytes changed
    // since, no record or pair is read past the pool.
    std::uint64_t position = detail::kHeaderSize;
    while (position + detail::kRecordFixedSize <= poolStart_) {
      // starts_ fills in ascending order, which the binary search in link() relies on. The cast
      // loses nothing, as the position lies below the 32-bit poolStart_.
      starts_.push_back(std::uint32_t(position));
      position +=
          detail::recordBytes(detail::pairsOf(word(position + detail::kRecordAttributeCount)));
    }
    // A second pass, because a link may lead to a later record and can be judged only when all
    // starts are known.
    for (const std::uint32_t record : starts_) {
      offset(record + detail::kRecordName, "name");
      carried(record + detail::kRecordName,
              record == detail::kHeaderSize ? detail::TextRole::rootName : detail::TextRole::name);
      link(record, record + detail::kRecordNextSibling, "next-sibling");
      link(record, record + detail::kRecordFirstChild, "first-child");
      // Read as signed, so 0xFFFFFFFF is -1 and gives no pairs, not four billion.
      const auto count = std::int32_t(word(record + detail::kRecordAttributeCount));
      std::uint64_t pair = record + detail::kRecordFixedSize;
      // This cannot wrap: a start is kept only if the record's fixed part ends at or before the
      // pool. With a count of 5 and room for 3 pairs, 3 are read.
      const std::uint64_t fit = (poolStart_ - pair) / detail::kPairSize;
      const std::uint64_t pairs = count > 0 ? std::min<std::uint64_t>(fit, count) : 0;
      for (std::uint64_t i = 0; i < pairs; ++i, pair += detail::kPairSize) {
        offset(pair + detail::kPairKey, "key");
        carried(pair + detail::kPairKey, detail::TextRole::key);
        offset(pair + detail::kPairValue, "value");
        carried(pair + detail::kPairValue, detail::TextRole::value);
      }
    }
  }

 private:
  std::uint32_t word(std::uint64_t position) const {
    return detail::loadLittleEndian32(file_.data() + position);
  }

  // Line and column are 0, as a binary file has no lines. The position is that of the word holding
  // the offset or link, not of what it points to.
  void add(WarningKind kind, std::uint64_t position, std::string message) {
    warnings_.push_back(Warning{kind, 0, 0, position, std::move(message), {}});
  }

  void offset(std::uint64_t position, const char* what) {
    const std::uint32_t at = word(position);
    const std::string named = std::string("the ") + what + " offset " + std::to_string(at);
    // The tests run from the outside in, so namesString() is asked only about offsets between the
    // pool start and the end of the file. An offset equal to the file size is already past the
    // end.
    if (at >= file_.size()) {
      add(WarningKind::offsetPastEnd, position,
          named + " lies past the end of the file (" + std::to_string(file_.size()) +
              " bytes): the file is cut short, and the " + what + " reads as empty");
    } else if (at < poolStart_) {
      add(WarningKind::offsetNamesNoString, position,
          named + " lies before the strings (they start at " + std::to_string(poolStart_) +
              "): the " + what + " reads as empty");
    } else if (!binary_.namesString(at)) {
      add(WarningKind::offsetNamesNoString, position,
          named + " lies inside a string, not at its start: the " + what + " reads as empty");
    }
  }

  // A string its text line would not read back: decompiling refuses the file.
  void carried(std::uint64_t position, detail::TextRole role) {
    // The role matters because the same string may be writable in one place of a text line and not
    // in another.
    const std::string_view text = binary_.stringAt(word(position));
    const std::size_t at = detail::firstUncarried(text, role);
    if (at == std::string_view::npos) return;
    add(WarningKind::notTextable, position,
        detail::describeUncarried(text, at, role) + "; only the JSON form keeps it");
  }

  void link(std::uint32_t record, std::uint64_t position, const char* what) {
    const std::uint32_t to = word(position);
    if (to == detail::kNoLink) return;
    // A link must lead forward to an exact record start. From a record at 40, a link to 40 or less
    // leads back; one to 41 leads to no record unless a record starts there.
    if (to > record && std::binary_search(starts_.begin(), starts_.end(), to)) return;
    add(WarningKind::linkOutsideRecords, position,
        std::string("the ") + what + " link " + std::to_string(to) +
            (to <= record ? " leads back, not to a later record" : " leads to no record") +
            ": it is ignored");
  }

  const detail::BinaryFile& binary_;
  std::string_view file_;
  std::uint32_t poolStart_;
  std::vector<Warning>& warnings_;
  std::vector<std::uint32_t> starts_;
};

}  // namespace

Result<std::vector<Warning>> verify(std::string_view binary) {
  try {
    detail::BinaryFile file;
    // Both checks must pass before BinaryCheck runs, since word() reads without a bounds test. The
    // first also fills in `file`, which the second needs.
    if (auto fault = detail::checkBinaryFile(binary, file)) return *fault;
    if (auto fault = detail::checkRecords(file)) return *fault;
    std::vector<Warning> warnings;
    // Warnings follow the records in file order, and within a record the name, the two links, then
    // the pairs.
    BinaryCheck(file, warnings).run();
    return warnings;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

}  // namespace vell
