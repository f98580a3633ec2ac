// Fuzz target: the JSON conversions, the input taken once as JSON and once
// as a binary file.
//
// - JSON that is refused names a place in it (line and column from 1).
// - JSON that compiles gives a binary file that decompiles, and whose JSON
//   compiles to the same bytes again.
// - A binary file that decompiles turns into JSON, and that JSON compiles
//   to a file with the same JSON: the tree is kept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "checks.hpp"
#include "vell/convert.hpp"
#include "vell/document.hpp"
#include "vell_json.hpp"

namespace {

using namespace vell;
using namespace vell::fuzzing;

// The binary file of JSON that must compile.
std::string compiledOrFault(const std::string& json) {
  json::JsonToBinary result = json::jsonToBinary(json);
  if (const auto* problem = std::get_if<json::JsonFault>(&result)) {
    fault("JSON written from a binary file was refused: " + json::describe(*problem));
  }
  if (const auto* problem = std::get_if<Fault>(&result)) {
    fault("JSON written from a binary file failed: " + problem->message());
  }
  return std::get<std::string>(std::move(result));
}

void checkAsJson(std::string_view input) {
  json::JsonToBinary result = json::jsonToBinary(input);
  if (const auto* problem = std::get_if<json::JsonFault>(&result)) {
    require(problem->line >= 1 && problem->column >= 1, "a JSON fault without its place");
    require(!problem->message.empty(), "a JSON fault without a message");
    return;
  }
  if (std::holds_alternative<Fault>(result)) return;  // too large, out of memory
  const std::string& binary = std::get<std::string>(result);
  require(decompile(binary, Reading::lenient).ok(),
          "a binary file written from JSON does not decompile");
  require(Document::open(binary).ok(), "a binary file written from JSON is not sound");
  Result<std::string> again = json::binaryToJson(binary);
  require(again.ok(), "a binary file written from JSON does not turn into JSON");
  require(compiledOrFault(*again) == binary, "JSON -> binary -> JSON -> binary changed the bytes");
}

void checkAsBinary(std::string_view input) {
  require(
      json::binaryToJson(input, Reading::lenient).ok() == decompile(input, Reading::lenient).ok(),
      "JSON and decompiling disagree about a file");
  Result<std::string> json = json::binaryToJson(input);
  require(json.ok() == Document::open(input).ok(), "JSON and strict reading disagree about a file");
  if (!json) return;
  const std::string binary = compiledOrFault(*json);
  Result<std::string> again = json::binaryToJson(binary);
  require(again.ok() && *again == *json, "binary -> JSON -> binary lost part of the tree");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  checkAsJson(input);
  checkAsBinary(input);
  return 0;
}
