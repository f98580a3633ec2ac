#pragma once
// Runs conversion stages in-process: a stop handler that throws instead of
// ending the process, and a guard that installs it for one scope.

#include <stdexcept>
#include <string>
#include <string_view>

#include "shared/console.hpp"

namespace vell::testing {

struct StopSignal : std::runtime_error {
  StopSignal(std::string_view message, Layout stopLayout)
      : std::runtime_error(std::string(message)), layout(stopLayout) {}
  Layout layout;
};

inline void throwingStopHandler(std::string_view message, Layout layout) {
  throw StopSignal(message, layout);
}

class CaptureStops {
 public:
  CaptureStops() : previous_(setStopHandler(&throwingStopHandler)) {}
  ~CaptureStops() { setStopHandler(previous_); }
  CaptureStops(const CaptureStops&) = delete;
  CaptureStops& operator=(const CaptureStops&) = delete;

 private:
  StopHandler previous_;
};

}  // namespace vell::testing
