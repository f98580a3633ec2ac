/*
 * Computes each result on first request and hands out the stored one afterwards. The text passed
 * in is not compared with the earlier one, so clear() has to run after every change; it also
 * invalidates the references and pointers handed out before.
 */
#include "analysis.hpp"

namespace vell::lsp {

void Analysis::clear() {
  findings_.reset();
  outline_.reset();
  formatted_.reset();
  mendAtFault_.reset();
}

const Result<Findings>& Analysis::findings(std::string_view text) {
  if (!findings_) {
    findings_.emplace(check(text));
    ++checks_;
  }
  return *findings_;
}

const Result<Outline>& Analysis::outline(std::string_view text) {
  if (!outline_) outline_.emplace(vell::outline(text));
  return *outline_;
}

const Result<std::string>& Analysis::formatted(std::string_view text) {
  if (!formatted_) formatted_.emplace(format(text));
  return *formatted_;
}

const Warning* Analysis::mendAtFault(std::string_view text) {
  if (!mendAtFault_) {
    // Filled with an inner empty value first, so that finding no mend is remembered too and the
    // text is not linted again.
    mendAtFault_.emplace();
    const Result<Findings>& found = findings(text);
    if (found && found->fault && found->fault->line() != 0) {
      Result<std::vector<Warning>> linted = lint(text);
      if (linted) {
        for (Warning& warning : *linted) {
          if (warning.line == found->fault->line() && !warning.replacement.empty()) {
            mendAtFault_->emplace(std::move(warning));
            break;
          }
        }
      }
    }
  }
  return *mendAtFault_ ? &**mendAtFault_ : nullptr;
}

}  // namespace vell::lsp
