#pragma once
// `vell lsp`: the language server for text sources, speaking the language
// server protocol over two streams until the client sends `exit` or closes
// the input.

#include <cstdio>

namespace vell::lsp {

// Serves until `exit` or the end of `in`. The exit status: 0 after
// shutdown and exit, 1 otherwise.
int runLanguageServer(std::FILE* in, std::FILE* out);

}  // namespace vell::lsp
