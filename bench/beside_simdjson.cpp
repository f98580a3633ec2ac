// vell_bench_beside_simdjson TEXT_FILE [RUNS]: compiling a text source in
// memory beside a top parser reading the same tree. The text's binary file
// is written as JSON in vell's mapping (what `vell dump --json` prints), and
// simdjson parses that JSON into its DOM; both inputs are in memory and
// warm, and the two are timed in turns, RUNS (default 5) times each, the
// fastest counting. The parser is made by a first parse, as a program that
// parses many documents keeps it.
//
// Prints one line per conversion: its fastest wall seconds, input MB/s and
// the time as a multiple of simdjson's parse. compileInto runs on every
// processor and again on one thread.
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "text_input.hpp"
#include "vell/vell.hpp"
#include "vell_json.hpp"

namespace {

// The caller's memory for compileInto: one block kept across runs.
class ReusedMemory final : public vell::OutputMemory {
 public:
  char* take(std::uint64_t size) override {
    if (size > capacity_) {
      block_ = std::make_unique<char[]>(std::size_t(size));
      capacity_ = size;
    }
    return block_.get();
  }

 private:
  std::unique_ptr<char[]> block_;
  std::uint64_t capacity_ = 0;
};

double secondsOf(const std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vell_bench_beside_simdjson TEXT_FILE [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::optional<vell::bench::TextInput> input = vell::bench::readTextInput(argv[1]);
  if (!input) return 1;
  const std::string& text = input->text;
  vell::Result<std::string> json = vell::json::binaryToJson(input->binary);
  if (!json) {
    std::fprintf(stderr, "%s: %s\n", argv[1], json.fault().message().c_str());
    return 1;
  }
  const simdjson::padded_string padded(*json);
  simdjson::dom::parser parser;
  if (parser.parse(padded).error() != simdjson::SUCCESS) {
    std::fprintf(stderr, "simdjson cannot parse the JSON of %s\n", argv[1]);
    return 1;
  }

  ReusedMemory memory;
  double compileIntoBest = 1e9;
  double oneThreadBest = 1e9;
  double compileBest = 1e9;
  double parseBest = 1e9;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    if (vell::compileInto(text, memory)) return 1;
    compileIntoBest = std::min(compileIntoBest, secondsOf(start));

    start = std::chrono::steady_clock::now();
    if (vell::compileInto(text, memory, 1)) return 1;
    oneThreadBest = std::min(oneThreadBest, secondsOf(start));

    start = std::chrono::steady_clock::now();
    const vell::Result<std::string> made = vell::compile(text);
    compileBest = std::min(compileBest, secondsOf(start));
    if (!made || made->size() != input->binary.size()) return 1;

    start = std::chrono::steady_clock::now();
    const simdjson::dom::element root = parser.parse(padded);
    parseBest = std::min(parseBest, secondsOf(start));
    if (!root.is_object()) return 1;
  }

  std::printf("%-34s %8s %9s %8s %12s\n", "in memory, warm", "input_MB", "seconds", "MB/s",
              "x_simdjson");
  const auto row = [&](const char* what, double megabytes, double seconds) {
    std::printf("%-34s %8.1f %9.3f %8.1f %12.2f\n", what, megabytes, seconds,
                megabytes / seconds, seconds / parseBest);
  };
  const double textMB = double(text.size()) / 1e6;
  row("vell::compileInto (text)", textMB, compileIntoBest);
  row("vell::compileInto, one thread", textMB, oneThreadBest);
  row("vell::compile (text)", textMB, compileBest);
  row("simdjson DOM parse (same tree)", double(json->size()) / 1e6, parseBest);
  return 0;
}
