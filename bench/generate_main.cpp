// vell_bench_generate SIZE_MB OUT_FILE [SEED]: writes a generated text source
// of about SIZE_MB megabytes (10^6 bytes) to OUT_FILE.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "source_generator.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SIZE_MB OUT_FILE [SEED]\n", argv[0]);
    return 2;
  }
  const std::uint64_t megabytes = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20261212;
  std::string text;
  text.reserve(megabytes * 1000000 + (1u << 16));
  vell::bench::generateSource(text, megabytes * 1000000, seed);

  std::FILE* file = std::fopen(argv[2], "wb");
  if (!file) {
    std::perror(argv[2]);
    return 1;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    std::perror(argv[2]);
    return 1;
  }
  std::printf("%s: %zu bytes\n", argv[2], text.size());
  return 0;
}
