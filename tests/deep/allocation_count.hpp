#pragma once
// Counts the allocations made through operator new in this test program
// (it replaces the global operator new), so a test can tell a list grown
// step by step from one copied whole for every element added.

#include <cstdint>

namespace vell::testing {

std::uint64_t allocationsSoFar();

}  // namespace vell::testing
