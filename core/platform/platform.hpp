#pragma once
// What the file layer asks of the operating system about an open stream
// (platform_posix.cpp / platform_windows.cpp).

#include <cstddef>
#include <cstdio>
#include <string>

namespace vell::platform {

// The file's size if it is a regular file, otherwise 0 (then a reader grows as it goes).
std::size_t fileSizeHint(std::FILE* file);
bool isSameFile(std::FILE* file, const std::string& otherName);
// Whether the open file is a regular file on disk (not a device or a pipe).
bool isRegularFile(std::FILE* file);
// The position of a stream that can seek, -1 for a pipe or a terminal.
long long tell(std::FILE* file);
// Moves a stream that can seek to `position`.
bool seek(std::FILE* file, long long position);
// The system's words for an errno value set by the C library, without a
// final period.
std::string errnoText(int error);

}  // namespace vell::platform
