// Each conversion stage in-process on a generated text source (20 MB by
// default; VELL_BENCH_MB sets another size), reported in bytes per second of
// the text source or binary file that the stage handles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "compile/binary_writer.hpp"
#include "compile/pool_builder.hpp"
#include "compile/text_reader.hpp"
#include "decompile/binary_reader.hpp"
#include "decompile/text_writer.hpp"
#include "decompile/tree_reassembly.hpp"
#include "shared/files.hpp"
#include "shared/output_buffer.hpp"
#include "shared/text_mode.hpp"
#include "source_generator.hpp"

namespace vell::bench {
namespace {

// Output of the writing stages goes to a real file, so that the figures
// include handing the bytes to the system.
const std::string& scratchPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / "vell-bench-scratch").string();
  return path;
}

// The generated source, the same text after text-mode reading, and its binary file.
struct Inputs {
  std::string source;
  std::string text;
  std::string binary;
};

std::string readWhole(const std::string& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  char block[1 << 16];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) != 0) bytes.append(block, got);
  std::fclose(file);
  return bytes;
}

void compileTo(const std::string& text, const std::string& path) {
  Group root;
  StringPool pool;
  readTextSource(text, root);
  buildStringPool(root, pool);
  OutputFile file;
  file.open(path);
  OutputBuffer out(file);
  writeBinaryFile(out, root, pool, recordAreaSizeOrStop(root, pool));
  out.finish();
}

const Inputs& inputs() {
  static const Inputs made = [] {
    Inputs in;
    const char* megabytes = std::getenv("VELL_BENCH_MB");
    const std::uint64_t size = (megabytes ? std::strtoull(megabytes, nullptr, 10) : 20) * 1000000;
    generateSource(in.source, size, 20261212);
    in.text = in.source;
    in.text.resize(applyTextModeOnRead(in.text.data(), in.text.size()));
    compileTo(in.text, scratchPath());
    in.binary = readWhole(scratchPath());
    return in;
  }();
  return made;
}

void BM_readTextSource(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state) {
    Group root;
    readTextSource(in.text, root);
    benchmark::DoNotOptimize(root.children.data());
    state.PauseTiming();
    root = Group();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.source.size()));
}

// A fresh copy of the text, which reading into a store hands back.
ByteBuffer textCopy(const Inputs& in) {
  ByteBuffer text;
  text.assign(in.text);
  return text;
}

// The programs' way: distinct strings kept once, the text's pages handed back.
void BM_readTextSourceIntoStore(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state) {
    state.PauseTiming();
    ByteBuffer text = textCopy(in);
    state.ResumeTiming();
    TextStore store;
    Group root;
    readTextSourceIntoStore(text, root, store);
    benchmark::DoNotOptimize(root.children.data());
    state.PauseTiming();
    root = Group();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.source.size()));
}

void BM_buildStringPoolById(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state) {
    state.PauseTiming();
    ByteBuffer text = textCopy(in);
    TextStore store;
    Group root;
    readTextSourceIntoStore(text, root, store);
    StringPool pool;
    state.ResumeTiming();
    buildStringPool(root, pool, store);
    benchmark::DoNotOptimize(pool.nextOffset);
    state.PauseTiming();
    root = Group();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.source.size()));
}

void BM_buildStringPool(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state) {
    state.PauseTiming();
    Group root;
    readTextSource(in.text, root);
    StringPool pool;
    state.ResumeTiming();
    buildStringPool(root, pool);
    benchmark::DoNotOptimize(pool.nextOffset);
    state.PauseTiming();
    root = Group();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.source.size()));
}

void BM_writeBinary(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state) {
    state.PauseTiming();
    Group root;
    StringPool pool;
    readTextSource(in.text, root);
    buildStringPool(root, pool);
    state.ResumeTiming();
    OutputFile file;
    file.open(scratchPath());
    OutputBuffer out(file);
    writeBinaryFile(out, root, pool, recordAreaSizeOrStop(root, pool));
    out.finish();
    state.PauseTiming();
    root = Group();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.binary.size()));
}

void BM_readBinary(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state) {
    StringPool pool;
    Group root;
    readStringPool(in.binary, pool);
    readGroupRecords(in.binary, root, pool.offsets.front());
    benchmark::DoNotOptimize(root.children.data());
    state.PauseTiming();
    root = Group();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.binary.size()));
}

void BM_reassembleTree(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state) {
    state.PauseTiming();
    StringPool pool;
    Group root;
    readStringPool(in.binary, pool);
    readGroupRecords(in.binary, root, pool.offsets.front());
    state.ResumeTiming();
    reassembleTree(root, pool);
    benchmark::DoNotOptimize(root.name.data());
    state.PauseTiming();
    root = Group();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.binary.size()));
}

void BM_writeTextSource(benchmark::State& state) {
  const Inputs& in = inputs();
  StringPool pool;
  Group root;
  readStringPool(in.binary, pool);
  readGroupRecords(in.binary, root, pool.offsets.front());
  reassembleTree(root, pool);
  for (auto _ : state) {
    OutputFile file;
    file.open(scratchPath());
    OutputBuffer out(file);
    writeTextSource(out, root);
    out.finish();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.source.size()));
}

BENCHMARK(BM_readTextSource)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_readTextSourceIntoStore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_buildStringPoolById)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_buildStringPool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_writeBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_readBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_reassembleTree)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_writeTextSource)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vell::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vell::bench::inputs();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(vell::bench::scratchPath().c_str());
  return 0;
}
