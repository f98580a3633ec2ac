#pragma once
// What `vell help COMMAND` prints: one command in full.

#include <optional>
#include <string_view>

namespace vell::tool {

// Nothing for a name that is no command.
std::optional<std::string_view> commandHelp(std::string_view command);

}  // namespace vell::tool
