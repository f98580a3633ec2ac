#pragma once
// What `vell` needs from the operating system beyond the shared file layer:
// looking at an output name before writing it, creating a temporary file
// beside it (one without a name where the system has them), and putting that
// file in its place in one step (output_platform_posix.cpp /
// output_platform_windows.cpp).

#include <cstdio>
#include <string>

namespace vell::tool::platform {

enum class OutputState {
  missing,    // nothing of that name yet
  regular,    // a regular file that may be written
  readOnly,   // a regular file that is protected against writing
  directory,  // a directory: no file can be written under that name
  special,    // a device or a pipe: written in place, never replaced
};

// The name that writing `name` reaches, in `reached`: a symbolic link is
// followed (through every link after it) to the file it points at, so that
// the link stays and its target gets the output. False with errno set for a
// link that leads to no file (ENOENT) or round in a loop (ELOOP): writing
// there would replace the link, or create a file the link's writer may not
// have meant, so it is refused.
bool followLinks(const std::string& name, std::string& reached);

OutputState inspectOutput(const std::string& name);

bool isDirectory(const std::string& name);

// Creates `name`, which must not exist yet, for writing in binary mode. The
// new file gets the permissions that a file created by the programs gets, or
// those of `modelName` when that file exists.
// Null on failure, with errno EEXIST when the name was taken.
std::FILE* createNewFile(const std::string& name, const std::string& modelName);

// Creates a file without a name in the folder that will hold `name`, for
// writing in binary mode, with the permissions createNewFile gives. It goes
// with the process unless linkUnnamedFile names it, so that no crash, kill
// or power cut leaves it behind. Null where the system or the file system
// has no such files (Linux's O_TMPFILE): createNewFile is used then.
std::FILE* createUnnamedFile(const std::string& name, const std::string& modelName);

// Gives the file made by createUnnamedFile, still open, the name `name`,
// which must not exist yet. False with errno set, EEXIST when the name was
// taken.
bool linkUnnamedFile(std::FILE* file, const std::string& name);

// Puts the file `from` in place of `to`, replacing it if it exists. False
// with errno set when that failed.
bool replaceFile(const std::string& from, const std::string& to);

// Makes the file's written bytes durable before it is renamed into place:
// after a power cut the final name then holds the old file or the whole new
// one. False with errno set when the system reports a failure.
bool syncFile(std::FILE* file);

// Makes a rename in the folder holding `name` durable. Where the folder
// cannot be synced (some file systems refuse), nothing more can be done and
// nothing is reported.
void syncFolderOf(const std::string& name);

// True when standard output is a terminal (a console on Windows).
bool standardOutputIsTerminal();

// The operating system's text for an errno value, without a final period.
std::string reasonText(int error);

// A number that differs between processes running at the same time.
unsigned long processNumber();

// Standard input and output carry bytes unchanged.
void useBinaryStandardStreams();

// The characters that separate the parts of a path.
bool isPathSeparator(char c);

}  // namespace vell::tool::platform
