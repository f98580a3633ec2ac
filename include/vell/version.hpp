/*
 * Compile-time version constants: three numbers, and the same version as text.
 */
#pragma once

namespace vell {

inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionPatch = 0;
inline constexpr const char* kVersionText = "1.0.0";

}  // namespace vell
