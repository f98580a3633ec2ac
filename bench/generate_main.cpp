// vell_bench_generate SIZE_MB OUT_FILE [SEED] [distinct | keyed]: writes a
// generated text source of about SIZE_MB megabytes (10^6 bytes) to OUT_FILE;
// with "distinct", nearly every key and value of the configuration-like tree
// is a string of its own; "keyed" is the flat shape of numbered keys and hex
// values whose binary file is larger than the text.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "source_generator.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SIZE_MB OUT_FILE [SEED] [distinct | keyed]\n", argv[0]);
    return 2;
  }
  const std::uint64_t megabytes = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20261212;
  std::string text;
  text.reserve(megabytes * 1000000 + (1u << 16));
  const std::string shape = argc > 4 ? argv[4] : "";
  if (shape == "keyed") {
    vell::bench::generateNearlyDistinct(text, megabytes * 1000000, seed);
  } else {
    vell::bench::generateSource(text, megabytes * 1000000, seed, shape == "distinct");
  }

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
