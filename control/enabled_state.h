#pragma once
// Whether a control input delivers anything, and who switched it on. Several
// owners (link tables, pins, activators) may switch the same input; only the
// owner whose enable is the latest can switch it off again, so a stale disable
// from an owner that lost the input is ignored.

#include <cstdint>

class EnabledState {
 public:
  void Set(bool enabled, int32_t token) {
    if (enabled) {
      enabled_ = true;
      token_ = token;
      return;
    }
    if (token == token_) enabled_ = false;
  }

  bool IsEnabled() const { return enabled_; }

  // Another owner took the input over: it stops delivering for the old one.
  bool Update(int32_t token) {
    if (token != token_) enabled_ = false;
    return enabled_;
  }

 private:
  bool enabled_ = false;
  int32_t token_ = 0;
};
