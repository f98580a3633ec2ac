#pragma once
// The names the drop-a-file programs give their output: compiling appends
// "b" to the input's name ("config.txt" -> "config.txtb"), decompiling drops
// the name's last character ("config.txtb" -> "config.txt").
//
// Compiles as C++17.

#include <string>
#include <string_view>

#include "export.h"

namespace vell {

// The input's name with "b" appended.
[[nodiscard]] VELL_API std::string compiledName(std::string_view input);

// The input's name less its last character, whatever that is (empty for an
// empty name): what the decompiling program writes to.
[[nodiscard]] VELL_API std::string decompiledName(std::string_view input);

// Whether `fileName` (a name without its folder) carries the mark that
// compiledName gives: it ends in "b" after at least one other character.
// Only then does decompiledName undo compiledName.
[[nodiscard]] VELL_API bool hasCompiledMark(std::string_view fileName) noexcept;

}  // namespace vell
