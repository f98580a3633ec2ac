// vell_bench_convert TEXT_FILE [RUNS]: the library's in-memory conversions as
// a program calls them (vell::compile, vell::decompile into a string), the
// fastest of RUNS (default 5) each; the figure the Python module's
// conversions are held against. Prints "compile WALL CPU" and
// "decompile WALL CPU": seconds on the clock and of processor time (user and
// system), the steadier figure on a shared machine.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "text_input.hpp"
#include "vell/vell.hpp"

namespace {

struct Seconds {
  double wall = 1e9;
  double cpu = 1e9;
};

template <typename Run>
Seconds fastestSeconds(int runs, Run run) {
  Seconds best;
  for (int i = 0; i < runs; ++i) {
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    if (took.count() < best.wall) best.wall = took.count();
    if (cpu < best.cpu) best.cpu = cpu;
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
  const std::optional<vell::bench::TextInput> input = vell::bench::readTextInput(argv[1]);
  if (!input) return 1;
  const Seconds compiling = fastestSeconds(runs, [&] {
    if (!vell::compile(input->text)) std::exit(1);
  });
  const Seconds decompiling = fastestSeconds(runs, [&] {
    if (!vell::decompile(input->binary)) std::exit(1);
  });
  std::printf("compile %.4f %.4f\ndecompile %.4f %.4f\n", compiling.wall, compiling.cpu,
              decompiling.wall, decompiling.cpu);
  return 0;
}
