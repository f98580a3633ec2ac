// POSIX side of removing the temporary file when `vell` is stopped.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "interrupt.hpp"

namespace vell::tool::interrupt {

namespace {

// The name the handler removes. It is a copy of its own, swapped in and out
// whole, so the handler never sees a name half written.
std::atomic<char*> watched{nullptr};

extern "C" void removeAndStop(int signal) {
  if (const char* name = watched.load()) unlink(name);
  // SA_RESETHAND has put back the default action: once this handler returns
  // the signal ends the process, with the status that signal gives.
  raise(signal);
}

}  // namespace

void install() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeAndStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

void watchTemporaryFile(const std::string& name, std::FILE*) {
  char* copy = new char[name.size() + 1];
  std::memcpy(copy, name.c_str(), name.size() + 1);
  delete[] watched.exchange(copy);
}

void forgetTemporaryFile() { delete[] watched.exchange(nullptr); }

}  // namespace vell::tool::interrupt
