// vell_bench_document BINARY_FILE: reading a binary file in place against
// decompiling it. Prints the fastest of five runs of decompiling in memory
// (vell::decompile), of decompiling to a sink that drops the text, and of
// opening the file as a document and walking every group, attribute and
// string; and the bytes opening allocates per group.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "vell/stream.hpp"
#include "vell/vell.hpp"

namespace {

// Every byte this program asks operator new for, counted.
std::size_t allocated = 0;

template <typename Run>
double fastestSeconds(Run run) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

std::size_t walk(const vell::Document& document) {
  std::size_t bytes = 0;
  std::vector<vell::Group> pending{document.root()};
  while (!pending.empty()) {
    const vell::Group group = pending.back();
    pending.pop_back();
    bytes += group.name().size();
    for (const vell::Attribute attribute : group.attributes()) {
      bytes += attribute.key.size() + attribute.value.size();
    }
    for (const vell::Group child : group.children()) pending.push_back(child);
  }
  return bytes;
}

}  // namespace

void* operator new(std::size_t size) {
  allocated += size;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vell_bench_document BINARY_FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string binary{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  const double inMemory = fastestSeconds([&] {
    if (!vell::decompile(binary)) std::exit(1);
  });
  vell::DiscardingSink sink;
  const double decompile = fastestSeconds([&] {
    if (vell::decompile(binary, sink, vell::Reading::lenient)) std::exit(1);
  });
  std::size_t walked = 0;
  const double openAndWalk = fastestSeconds([&] {
    const vell::Result<vell::Document> document = vell::Document::open(binary);
    if (!document) std::exit(1);
    walked += walk(*document);
  });

  allocated = 0;
  const vell::Result<vell::Document> document = vell::Document::open(binary);
  const std::size_t openBytes = allocated;
  const std::size_t groups = document ? document->groupCount() : 0;
  std::printf("file %.1f MB, %zu groups\n", double(binary.size()) / 1e6, groups);
  std::printf("decompile to a string   %.3f s\n", inMemory);
  std::printf("decompile, text dropped %.3f s\n", decompile);
  std::printf(
      "open and walk           %.3f s  (%.2fx decompiling to a string, %.2fx with the text "
      "dropped)\n",
      openAndWalk, openAndWalk / inMemory, openAndWalk / decompile);
  std::printf("open allocates          %.1f bytes a group\n",
              groups ? double(openBytes) / double(groups) : 0.0);
  return walked == 0 ? 1 : 0;
}
