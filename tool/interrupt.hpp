#pragma once
// A `vell` stopped from outside (Ctrl-C, kill, a closed terminal) removes the
// temporary file it was writing and then ends as the signal ends a process,
// so the caller sees the usual status and no stray file is left beside the
// output. POSIX: SIGINT, SIGTERM and SIGHUP (one that was ignored at start,
// as under nohup, stays ignored). Windows: the console's Ctrl-C, Ctrl-Break
// and close events (interrupt_posix.cpp / interrupt_windows.cpp).

#include <cstdio>
#include <string>

namespace vell::tool::interrupt {

// Installs the handlers; called once at start.
void install();

// The temporary file to remove when the process is stopped now, open as
// `file` (null while it is being created). Only one is watched at a time.
void watchTemporaryFile(const std::string& name, std::FILE* file);

// The watched file was renamed into place or removed: nothing to remove now.
void forgetTemporaryFile();

}  // namespace vell::tool::interrupt
