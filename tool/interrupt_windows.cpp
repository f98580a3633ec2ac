// Windows side of removing the temporary file when `vell` is stopped. The
// console's handler runs on a thread of its own while the file is still
// open, so it cannot delete the file by name: it marks the open file for
// deletion, and the system removes it as the process ends and closes it.
#include <io.h>
#include <windows.h>

#include <atomic>

#include "interrupt.hpp"

namespace vell::tool::interrupt {

namespace {

std::atomic<HANDLE> watched{INVALID_HANDLE_VALUE};

BOOL WINAPI removeAndStop(DWORD) {
  const HANDLE handle = watched.load();
  if (handle != INVALID_HANDLE_VALUE) {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = TRUE;
    SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info);
  }
  return FALSE;  // the default handler ends the process
}

}  // namespace

void install() { SetConsoleCtrlHandler(removeAndStop, TRUE); }

void watchTemporaryFile(const std::string&, std::FILE* file) {
  // Before the file is open there is no handle to mark; the moment between
  // creating and watching it is as short as it can be.
  watched.store(file ? reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))
                     : INVALID_HANDLE_VALUE);
}

void forgetTemporaryFile() { watched.store(INVALID_HANDLE_VALUE); }

}  // namespace vell::tool::interrupt
