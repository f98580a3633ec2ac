#pragma once
// Whether a test program may replace operator new and delete to count or
// fail allocations: not under the thread checker, whose runtime defines them
// itself and cannot have them replaced. Tests that rely on it skip then.

#if defined(__SANITIZE_THREAD__)
#define VELL_NEW_REPLACEABLE 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELL_NEW_REPLACEABLE 0
#endif
#endif
#ifndef VELL_NEW_REPLACEABLE
#define VELL_NEW_REPLACEABLE 1
#endif

namespace vell::testing {
inline constexpr bool kNewReplaceable = VELL_NEW_REPLACEABLE == 1;
}  // namespace vell::testing

// Skips a test that counts or fails allocations where they cannot be.
#define VELL_SKIP_UNLESS_NEW_REPLACEABLE()                                                \
  do {                                                                                    \
    if (!::vell::testing::kNewReplaceable)                                                \
      GTEST_SKIP() << "the thread checker's runtime keeps operator new to itself";         \
  } while (false)
