// Mapped files watched for a cut. Another process that truncates a file while
// it is mapped makes every read of a page past the new end raise SIGBUS,
// which would end the process. While a mapping is watched, the handler puts
// a page of zeros in the place of such a page and notes the cut; the read
// then goes on, and the owner of the bytes learns from the note that they
// are no longer the file's. A SIGBUS anywhere else is left to what handled
// it before, or ends the process as it would have.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "file_bytes_reading.hpp"

namespace vell::platform {

namespace {

// Few files are mapped at once: the console programs map one.
constexpr int kSlots = 16;

struct WatchedMapping {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};  // 0 while not watched
  std::atomic<std::size_t> size{0};
  std::atomic<bool> cut{false};
};

WatchedMapping watched[kSlots];
struct sigaction previousAction {};
std::uintptr_t pageSize = 4096;
std::once_flag installed;

// Only what is safe in a signal handler: lock-free atomics and system calls.
void onBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (WatchedMapping& mapping : watched) {
    const std::uintptr_t begin = mapping.begin.load();
    if (begin == 0 || at < begin || at - begin >= mapping.size.load()) continue;
    void* page = reinterpret_cast<void*>(at & ~(pageSize - 1));
    if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      mapping.cut.store(true);
      return;  // the read is made again, now of zeros
    }
  }
  if ((previousAction.sa_flags & SA_SIGINFO) != 0 && previousAction.sa_sigaction != nullptr) {
    previousAction.sa_sigaction(signal, info, context);
    return;
  }
  if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
    previousAction.sa_handler(signal);
    return;
  }
  // The read is made again and the signal, no longer caught, ends the process.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  ::sigemptyset(&plain.sa_mask);
  ::sigaction(SIGBUS, &plain, nullptr);
}

void install() {
  const long size = ::sysconf(_SC_PAGESIZE);
  if (size > 0) pageSize = std::uintptr_t(size);
  struct sigaction action {};
  action.sa_sigaction = onBusError;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &previousAction);
}

}  // namespace

int watchMapping(void* mapping, std::size_t size) noexcept {
  std::call_once(installed, install);
  for (int slot = 0; slot < kSlots; ++slot) {
    bool expected = false;
    if (!watched[slot].taken.compare_exchange_strong(expected, true)) continue;
    watched[slot].cut.store(false);
    watched[slot].size.store(size);
    watched[slot].begin.store(reinterpret_cast<std::uintptr_t>(mapping));
    return slot;
  }
  return -1;
}

bool mappingWasCut(int slot) noexcept { return watched[slot].cut.load(); }

void unwatchMapping(int slot) noexcept {
  watched[slot].begin.store(0);
  watched[slot].size.store(0);
  watched[slot].taken.store(false);
}

}  // namespace vell::platform
