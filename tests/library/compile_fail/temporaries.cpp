// A caller's program with one of the mistakes that would leave a document
// reading freed memory, chosen by VELL_MISTAKE; without it the same program
// is right and must compile.
#include <string>
#include <vell/vell.hpp>

std::string bytesOfAFile();

int main() {
#if VELL_MISTAKE == 1
  // The string dies at the end of the statement; the document would read it.
  const vell::Result<vell::Document> document = vell::Document::open(bytesOfAFile());
  return document.ok() ? 0 : 1;
#elif VELL_MISTAKE == 2
  // The document dies at the end of the statement; the group would read it.
  const std::string bytes = bytesOfAFile();
  const vell::Group root = vell::Document::open(bytes).value().root();
  return root.name().empty() ? 0 : 1;
#elif VELL_MISTAKE == 3
  // The result dies at the end of the statement, and the document inside it.
  const std::string bytes = bytesOfAFile();
  const vell::Group root = vell::Document::open(bytes)->root();
  return root.name().empty() ? 0 : 1;
#elif VELL_MISTAKE == 4
  // The same through *: the document is a temporary, whose groups are refused.
  const std::string bytes = bytesOfAFile();
  const vell::Group root = (*vell::Document::open(bytes)).root();
  return root.name().empty() ? 0 : 1;
#else
  const std::string bytes = bytesOfAFile();
  const vell::Result<vell::Document> document = vell::Document::open(bytes);
  if (!document) return 1;
  const vell::Group root = document->root();
  return root.name().empty() ? 0 : 1;
#endif
}
