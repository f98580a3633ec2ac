// vell_bench_memory compile TEXT_SOURCE | decompile BINARY_FILE: runs the
// stages of one direction in-process, the way the programs do, and prints the
// resident and peak memory after each stage, to show where a conversion's
// memory goes. Linux only (reads /proc/self/status).
#include <cstdio>
#include <cstring>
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

namespace {

// Scans the status lines for one that starts with field and reads the number after it; strtol
// skips the blanks and stops at the unit. Callers pass the name with its colon, so a longer name
// with the same beginning cannot match. The result is -1 when the file cannot be opened or has no
// such line.
long statusKilobytes(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, std::strlen(field)) == 0) kb = std::strtol(line + std::strlen(field), nullptr, 10);
  }
  std::fclose(status);
  return kb;
}

// The kernel's figures are in units of 1024 bytes, while the MB printed are 10^6 bytes: 2048 kB
// prints as 2.1 MB, and as 2.10x over a base of 1000000 bytes. The peak never falls, so a stage
// that stays below an earlier one shows the same peak again.
void report(const char* stage, std::size_t base) {
  const long rss = statusKilobytes("VmRSS:");
  const long peak = statusKilobytes("VmHWM:");
  std::printf("  %-34s rss %8.1f MB  peak %8.1f MB  (%.2fx)\n", stage, double(rss) * 1024 / 1e6,
              double(peak) * 1024 / 1e6, double(peak) * 1024 / double(base));
}

bool readFile(const std::string& name, vell::ByteBuffer& into) {
  vell::InputFile file;
  return file.open(name) && file.readAll(into);
}

}  // namespace

// Text, store, tree and pool stay alive until the return, so each figure includes what the earlier
// stages still hold.
int compile(const std::string& source) {
  using namespace vell;
  ByteBuffer text;
  if (!readFile(source, text)) return 1;
  // Taken before the text-mode step can change the length, so the ratios are against the file's
  // own size.
  const std::size_t base = text.size();
  std::printf("compile %s: %zu bytes; (Nx) is the peak over the input size\n", source.c_str(), base);
  report("input read", base);
  text.resize(applyTextModeOnRead(text.data(), text.size()));
  TextStore store;
  Group root;
  StringPool pool;
  readTextSourceIntoStore(text, root, store);
  report("readTextSourceIntoStore", base);
  buildStringPool(root, pool, store);
  report("buildStringPool by id", base);
  OutputFile file;
  if (!file.open(source + ".memory.bin")) return 1;
  OutputBuffer out(file);
  // The size is worked out from the tree and the finished pool before writing starts, so
  // buildStringPool has to come first.
  writeBinaryFile(out, root, pool, recordAreaSizeOrStop(root, pool));
  if (!out.finish()) return 1;
  report("records and pool written", base);
  std::remove((source + ".memory.bin").c_str());
  return 0;
}

int decompile(const std::string& binaryName) {
  using namespace vell;
  // The text's size is known only once it is written, so the figures are
  // kept and printed at the end, against the larger of input and output.
  struct Mark {
    const char* stage;
    long rss;
    long peak;
  };
  // One slot for each of the five mark calls below. The lambda does not check the bound, so
  // another stage needs a larger array.
  Mark marks[5];
  int count = 0;
  auto mark = [&](const char* stage) {
    marks[count++] = {stage, statusKilobytes("VmRSS:"), statusKilobytes("VmHWM:")};
  };
  ByteBuffer binary;
  if (!readFile(binaryName, binary) || binary.size() < 12) return 1;
  mark("input read");
  StringPool pool;
  Group root;
  readStringPool(binary.view(), pool);
  // front() on an empty vector is undefined, so this check must stay ahead of readGroupRecords.
  if (pool.offsets.empty()) return 1;
  mark("readStringPool");
  readGroupRecords(binary.view(), root, pool.offsets.front());
  mark("readGroupRecords");
  reassembleTree(root, pool);
  mark("reassembleTree");
  OutputFile file;
  const std::string textName = binaryName + ".memory.txt";
  if (!file.open(textName)) return 1;
  OutputBuffer out(file);
  writeTextSource(out, root);
  if (!out.finish()) return 1;
  mark("writeTextSource");
  std::size_t textBytes = 0;
  // Measured only after finish() has succeeded. If the file cannot be reopened, textBytes stays 0
  // and the binary's size becomes the base.
  if (std::FILE* written = std::fopen(textName.c_str(), "rb")) {
    std::fseek(written, 0, SEEK_END);
    textBytes = std::size_t(std::ftell(written));
    std::fclose(written);
  }
  std::remove(textName.c_str());
  const std::size_t base = binary.size() > textBytes ? binary.size() : textBytes;
  std::printf("decompile %s: %zu bytes in, %zu out; (Nx) is the peak over the larger\n",
              binaryName.c_str(), binary.size(), textBytes);
  for (int i = 0; i < count; ++i) {
    std::printf("  %-34s rss %8.1f MB  peak %8.1f MB  (%.2fx)\n", marks[i].stage,
                double(marks[i].rss) * 1024 / 1e6, double(marks[i].peak) * 1024 / 1e6,
                double(marks[i].peak) * 1024 / double(base));
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "compile") != 0 && std::strcmp(argv[1], "decompile") != 0)) {
    std::fprintf(stderr, "usage: %s compile TEXT_SOURCE | decompile BINARY_FILE\n", argv[0]);
    return 2;
  }
  return std::strcmp(argv[1], "compile") == 0 ? compile(argv[2]) : decompile(argv[2]);
}
