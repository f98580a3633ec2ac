// The drop-a-file names: compiling appends "b", decompiling drops the last
// character, and only a name that carries the mark has its input's name back.

#include "vell/naming.hpp"

#include <gtest/gtest.h>

namespace vell {
namespace {

TEST(Naming, CompiledAndDecompiledNames) {
  struct Case {
    const char* input;
    const char* compiled;
    const char* decompiled;
    bool marked;
  };
  const Case cases[] = {
      {"config.txt", "config.txtb", "config.tx", false},
      {"config.txtb", "config.txtbb", "config.txt", true},
      {"b", "bb", "", false},  // nothing would be left of the name
      {"", "b", "", false},
      {"dir.b/file", "dir.b/fileb", "dir.b/fil", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(compiledName(c.input), c.compiled);
    EXPECT_EQ(decompiledName(c.input), c.decompiled);
    EXPECT_EQ(hasCompiledMark(c.input), c.marked);
    if (c.marked) {
      EXPECT_EQ(compiledName(decompiledName(c.input)), c.input);
    }
  }
}

}  // namespace
}  // namespace vell
