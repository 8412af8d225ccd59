#pragma once
// Test support for the helpers and fixtures that make what a case needs. A
// step of theirs that fails stops the case right there, as a failure of
// that case: going on would call through what was never made, and the
// crash would take every later case of the test program with it.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

// GoogleTest reports it as a failure of the case it left, and goes on with
// the next case.
struct StepFailed : std::runtime_error {
  StepFailed() : std::runtime_error("the case stopped where a step it needs failed") {}
};

// Fails the case at the caller's line (with the traces in scope there),
// naming what failed when it is given, and stops it; unless done.
// The caller's place comes from the builtins std::source_location stands on:
// clang 14 with this libstdc++ has the builtins but not the class.
inline void RequireStep(bool done, std::string_view what = {}, const char* file = __builtin_FILE(),
                        int line = __builtin_LINE()) {
  if (done) return;
  ADD_FAILURE_AT(file, line)
      << "a step this case needs failed" << (what.empty() ? "" : ": ") << what;
  throw StepFailed();
}
