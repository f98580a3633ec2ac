#include "replacing_output.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "interrupt.hpp"
#include "output_platform.hpp"

namespace vell::tool {

namespace {

// Attempts at a free temporary name before giving up.
constexpr int kNameAttempts = 100;
// A temporary name keeps at most this much of the output's own name, so that
// it stays within the length a file system allows for one name.
constexpr std::size_t kKeptNameLength = 100;

std::size_t lastComponentStart(const std::string& name) {
  std::size_t start = name.size();
  while (start > 0 && !platform::isPathSeparator(name[start - 1])) --start;
  return start;
}

// ".NAME.vell-PID-N.tmp" in the output's own directory, so that the final
// rename stays within one file system and the name is hidden from listings.
std::string temporaryNameFor(const std::string& target, unsigned attempt) {
  const std::size_t start = lastComponentStart(target);
  std::string name = target.substr(0, start);
  name += '.';
  std::size_t kept = std::min(target.size() - start, kKeptNameLength);
  // Never cut a UTF-8 character in two.
  while (start + kept < target.size() && kept > 0 &&
         (static_cast<unsigned char>(target[start + kept]) & 0xC0) == 0x80) {
    --kept;
  }
  name.append(target, start, kept);
  name += ".vell-";
  name += std::to_string(platform::processNumber());
  name += '-';
  name += std::to_string(attempt);
  name += ".tmp";
  return name;
}

// Different for every temporary file of this process, so that a name left
// behind by an earlier output is not tried again and again.
unsigned nextAttempt() {
  static unsigned counter = 0;
  return counter++;
}

// The reason given for an output name that is a symbolic link to no file.
constexpr const char* kDanglingLinkReason = "Symbolic link leads to no file";

}  // namespace

ReplacingOutput::~ReplacingOutput() { abandon(); }

std::optional<Fault> ReplacingOutput::open(const std::string& name) {
  abandon();
  failed_ = false;
  danglingLink_ = false;
  osError_ = 0;
  way_ = Way::inPlace;
  if (name.empty()) {
    osError_ = ENOENT;
    return Fault(FaultKind::outputNotOpened);
  }
  errno = 0;
  if (!platform::followLinks(name, targetName_)) {
    osError_ = errno;
    danglingLink_ = errno == ENOENT;
    return Fault(FaultKind::outputNotOpened);
  }
  switch (platform::inspectOutput(targetName_)) {
    case platform::OutputState::directory:
      osError_ = EISDIR;
      return Fault(FaultKind::outputNotOpened);
    case platform::OutputState::readOnly:
      osError_ = EACCES;
      return Fault(FaultKind::outputNotOpened);
    case platform::OutputState::special:
      errno = 0;
      file_ = std::fopen(targetName_.c_str(), "wb");
      if (file_) return std::nullopt;
      osError_ = errno;
      return Fault(FaultKind::outputNotOpened);
    case platform::OutputState::missing:
    case platform::OutputState::regular: break;
  }
  file_ = platform::createUnnamedFile(targetName_, targetName_);
  if (file_) {
    way_ = Way::unnamed;
    // The conversions send large blocks; a second buffer would only copy them.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    return std::nullopt;
  }
  // No unnamed file here; the named file's creation tells why, if it fails too.
  return openNamed();
}

std::optional<Fault> ReplacingOutput::openNamed() {
  for (int tries = 0; tries < kNameAttempts && !file_; ++tries) {
    std::string candidate = temporaryNameFor(targetName_, nextAttempt());
    // Watched before it exists: a signal between its creation and the watch
    // would otherwise leave it behind.
    interrupt::watchTemporaryFile(candidate, nullptr);
    errno = 0;
    file_ = platform::createNewFile(candidate, targetName_);
    if (file_) {
      temporaryName_ = std::move(candidate);
      interrupt::watchTemporaryFile(temporaryName_, file_);
    } else {
      osError_ = errno;
      interrupt::forgetTemporaryFile();
      if (errno != EEXIST) break;  // not a name taken by another file: no other name would do
    }
  }
  if (!file_) return Fault(FaultKind::outputNotOpened);
  way_ = Way::named;
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return std::nullopt;
}

bool ReplacingOutput::nameUnnamedFile() {
  errno = 0;
  if (platform::linkUnnamedFile(file_, targetName_)) {
    linkedAsTarget_ = true;
    return true;
  }
  osError_ = errno;
  if (errno != EEXIST) return false;
  // The output exists: the file gets a name beside it, to be renamed over it.
  for (int tries = 0; tries < kNameAttempts; ++tries) {
    std::string candidate = temporaryNameFor(targetName_, nextAttempt());
    // Watched before it exists, as a named file is.
    interrupt::watchTemporaryFile(candidate, nullptr);
    errno = 0;
    if (platform::linkUnnamedFile(file_, candidate)) {
      temporaryName_ = std::move(candidate);
      interrupt::watchTemporaryFile(temporaryName_, file_);
      return true;
    }
    osError_ = errno;
    interrupt::forgetTemporaryFile();
    if (errno != EEXIST) return false;
  }
  return false;
}

std::string ReplacingOutput::reason() const {
  if (danglingLink_) return kDanglingLinkReason;
  return osError_ != 0 ? platform::reasonText(osError_) : std::string();
}

bool ReplacingOutput::write(std::string_view bytes) {
  if (!file_ || failed_) return false;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
    osError_ = errno;
  }
  return !failed_;
}

std::optional<Fault> ReplacingOutput::commit() {
  if (!file_) return Fault(FaultKind::outputNotWritten);
  errno = 0;
  // A device or pipe written in place has nothing to sync.
  const bool synced = way_ == Way::inPlace || platform::syncFile(file_);
  if (!synced && !failed_) osError_ = errno;
  // An unnamed file is named while it is open: once closed it is gone.
  const bool named = way_ != Way::unnamed || failed_ || !synced || nameUnnamedFile();
  errno = 0;
  const bool closed = std::fclose(file_) == 0;
  if (!closed && !failed_ && synced && named) osError_ = errno;
  file_ = nullptr;
  if (failed_ || !synced || !named || !closed) {
    abandon();
    return Fault(FaultKind::outputNotWritten);
  }
  if (linkedAsTarget_) {
    linkedAsTarget_ = false;
    platform::syncFolderOf(targetName_);
  } else if (!temporaryName_.empty()) {
    errno = 0;
    if (!platform::replaceFile(temporaryName_, targetName_)) {
      osError_ = errno;
      abandon();
      return Fault(FaultKind::outputNotWritten);
    }
    interrupt::forgetTemporaryFile();
    temporaryName_.clear();
    platform::syncFolderOf(targetName_);
  }
  return std::nullopt;
}

void ReplacingOutput::abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporaryName_.empty()) {
    std::remove(temporaryName_.c_str());
    interrupt::forgetTemporaryFile();
  }
  temporaryName_.clear();
  // The output's name was free before the unnamed file took it.
  if (linkedAsTarget_) std::remove(targetName_.c_str());
  linkedAsTarget_ = false;
}

}  // namespace vell::tool
