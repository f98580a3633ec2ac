// vell_settings FILE: reads a game's settings from a binary file, each with
// a default for when the file does not say: numbers parsed with
// std::from_chars, a switch from "true" or "false", a text as it stands.
// Prints each setting and where it came from.
#include <charconv>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vell/vell.hpp>

namespace {

template <typename T>
struct Setting {
  T value;
  bool fromFile;
};

// The attribute `key` of the group at `path` ("" for the root itself).
std::optional<std::string_view> lookUp(const vell::Group& root, std::string_view path,
                                       std::string_view key) {
  const std::optional<vell::Group> group = path.empty() ? root : root.find(path);
  return group ? group->attribute(key) : std::nullopt;
}

// A whole number, or the default when the attribute is absent or is not one.
template <typename Number>
Setting<Number> number(const vell::Group& root, std::string_view path, std::string_view key,
                       Number fallback) {
  const std::optional<std::string_view> text = lookUp(root, path, key);
  if (!text) return {fallback, false};
  Number value{};
  const char* end = text->data() + text->size();
  const std::from_chars_result parsed = std::from_chars(text->data(), end, value);
  if (parsed.ec != std::errc() || parsed.ptr != end) return {fallback, false};
  return {value, true};
}

Setting<bool> flag(const vell::Group& root, std::string_view path, std::string_view key,
                   bool fallback) {
  const std::optional<std::string_view> text = lookUp(root, path, key);
  if (text == std::string_view("true")) return {true, true};
  if (text == std::string_view("false")) return {false, true};
  return {fallback, false};
}

Setting<std::string_view> text(const vell::Group& root, std::string_view path,
                               std::string_view key, std::string_view fallback) {
  const std::optional<std::string_view> found = lookUp(root, path, key);
  return found ? Setting<std::string_view>{*found, true} : Setting<std::string_view>{fallback, false};
}

template <typename T>
void print(std::string_view name, const Setting<T>& setting) {
  std::cout << name << " = " << setting.value << (setting.fromFile ? "\n" : " (default)\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vell_settings FILE\n";
    return 1;
  }
  try {
    const vell::Result<vell::Document> document = vell::Document::load(argv[1]);
    if (!document) {
      const vell::Fault& fault = document.fault();
      std::cerr << argv[1] << ": " << fault.message();
      if (!fault.reason().empty()) std::cerr << " (" << fault.reason() << ')';
      std::cerr << '\n';
      return 1;
    }
    const vell::Group root = document->root();
    std::cout << std::boolalpha;
    print("title", text(root, "", "title", "Untitled"));
    print("width", number(root, "window", "width", 800));
    print("height", number(root, "window", "height", 600));
    print("fullscreen", flag(root, "window", "fullscreen", false));
    print("volume", number(root, "audio", "volume", 100));
    print("music volume", number(root, "audio/channel", "volume", 100));
    print("speed", number(root, "player/stats", "speed", 1));
    print("difficulty", text(root, "", "difficulty", "normal"));
    print("frame limit", number(root, "window", "frameLimit", 60u));
    return std::cout.flush() ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << argv[1] << ": " << error.what() << '\n';
    return 1;
  }
}
