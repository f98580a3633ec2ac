// The conversions in-process on a generated text source (20 MB by default;
// VELL_BENCH_MB sets another size), reported in bytes per second of the text
// source or binary file handled. Output goes to a sink that drops it, so the
// figures are the conversions' own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "source_generator.hpp"
#include "vell/stream.hpp"
#include "vell/vell.hpp"

namespace vell::bench {
namespace {

class DroppingSink final : public ByteSink {
 public:
  bool write(std::string_view bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    return true;
  }
};

struct Inputs {
  std::string text;
  std::string binary;
};

const Inputs& inputs() {
  static const Inputs made = [] {
    Inputs in;
    const char* megabytes = std::getenv("VELL_BENCH_MB");
    generateSource(in.text, std::uint64_t(megabytes ? std::atoi(megabytes) : 20) << 20, 1);
    in.binary = compile(in.text).value();
    return in;
  }();
  return made;
}

void Compile(benchmark::State& state) {
  const Inputs& in = inputs();
  DroppingSink sink;
  for (auto _ : state) {
    if (vell::compile(in.text, sink)) state.SkipWithError("compile failed");
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.text.size()));
}
BENCHMARK(Compile)->Unit(benchmark::kMillisecond);

void Decompile(benchmark::State& state) {
  const Inputs& in = inputs();
  DroppingSink sink;
  for (auto _ : state) {
    if (vell::decompile(in.binary, sink, vell::Reading::lenient))
      state.SkipWithError("decompile failed");
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.binary.size()));
}
BENCHMARK(Decompile)->Unit(benchmark::kMillisecond);

// Opens the binary as a document and visits every group, attribute and
// string through the public accessors.
void OpenAndWalk(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state) {
    const Result<Document> document = Document::open(in.binary);
    if (!document) state.SkipWithError("open failed");
    std::size_t bytes = 0;
    std::vector<Group> pending{document->root()};
    while (!pending.empty()) {
      const Group group = pending.back();
      pending.pop_back();
      bytes += group.name().size();
      for (const Attribute attribute : group.attributes())
        bytes += attribute.key.size() + attribute.value.size();
      for (const Group child : group.children()) pending.push_back(child);
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.binary.size()));
}
BENCHMARK(OpenAndWalk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vell::bench

BENCHMARK_MAIN();
