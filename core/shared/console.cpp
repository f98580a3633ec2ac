/*
 * Builds the banner, the success line and the fatal stop each as one string and sends it to
 * standard output in a single flushed write. Fatal stops go through a replaceable handler held in
 * one process-wide pointer, which starts as the default: print, wait for a key, exit. fatalStop
 * ends the process if the handler returns, so a handler that must give control back to its caller
 * has to throw.
 */
#include "console.hpp"

#include <cstdio>
#include <cstdlib>

namespace vell {

namespace {
StopHandler currentStopHandler = &defaultStopHandler;

constexpr std::string_view kVersionLine = "     Version 1.0 ";
constexpr std::string_view kCreditLine = "     Text trees to binary and back, by the Vell team ";
}  // namespace

void writeConsole(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void printBanner(std::string_view titleLine) {
  std::string banner;
  for (std::string_view line : {std::string_view{}, kSeparatorLine, std::string_view{}, titleLine,
                                std::string_view{}, kVersionLine, std::string_view{}, kCreditLine,
                                std::string_view{}, kSeparatorLine, std::string_view{}}) {
    banner += line;
    banner += '\n';
  }
  writeConsole(banner);
}

void printSuccess(std::string_view inputName, std::string_view outputName, Direction direction) {
  std::string line = "\nFile ";
  line += inputName;
  line += direction == Direction::compile ? " successfully compiled into "
                                          : " successfully decompiled into ";
  line += outputName;
  line += '\n';
  writeConsole(line);
}

// For the message "X", spaced gives "\nX\n\nPress a key to quit" and tight gives "X\nPress a key
// to quit".
std::string formatFatalStop(std::string_view message, Layout layout) {
  std::string text;
  if (layout == Layout::spaced) text += '\n';
  text += message;
  text += layout == Layout::spaced ? "\n\n" : "\n";
  text += kKeyPrompt;
  return text;
}

StopHandler setStopHandler(StopHandler handler) {
  StopHandler previous = currentStopHandler;
  // Null brings the default back, so fatalStop has a handler to call even then.
  currentStopHandler = handler ? handler : &defaultStopHandler;
  return previous;
}

void defaultStopHandler(std::string_view message, Layout layout) {
  writeConsole(formatFatalStop(message, layout));
  waitForKey();
  // std::exit does not unwind the stack: destructors of the callers' local objects do not run.
  std::exit(0);
}

void fatalStop(std::string_view message, Layout layout) {
  currentStopHandler(message, layout);
  // A handler that returns still ends the run: nothing after a stop may go on.
  std::exit(0);
}

}  // namespace vell
