// vell_bench_convert TEXT_FILE [RUNS]: the library's in-memory conversions as
// a program calls them (vell::compile, vell::decompile into a string), the
// fastest of RUNS (default 5) each; the figure the Python module's
// conversions are held against. Prints "compile SECONDS" and "decompile SECONDS".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "vell/vell.hpp"

namespace {

template <typename Run>
double fastestSeconds(int runs, Run run) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vell_bench_convert TEXT_FILE [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const vell::Result<std::string> binary = vell::compile(text);
  if (!binary) {
    std::fprintf(stderr, "%s: %s\n", argv[1], binary.fault().message().c_str());
    return 1;
  }
  const double compiling = fastestSeconds(runs, [&] {
    if (!vell::compile(text)) std::exit(1);
  });
  const double decompiling = fastestSeconds(runs, [&] {
    if (!vell::decompile(*binary)) std::exit(1);
  });
  std::printf("compile %.4f\ndecompile %.4f\n", compiling, decompiling);
  return 0;
}
