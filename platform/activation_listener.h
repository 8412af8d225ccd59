#pragma once
// The first copy's end of single-instance activation: it listens on the
// activation socket and runs a callback, on the Qt event loop, for each
// activation message a later copy sends.

#include <functional>
#include <memory>
#include <string>

#include "platform/single_instance.h"

class QSocketNotifier;

class ActivationListener {
 public:
  ActivationListener();
  ~ActivationListener();
  ActivationListener(const ActivationListener&) = delete;
  ActivationListener& operator=(const ActivationListener&) = delete;

  // Only the copy that holds the lock may listen: a second copy that runs
  // anyway (it started before the first had a window) must not take the
  // first copy's socket. False when the lock is not held or the socket cannot
  // be made.
  bool Listen(const InstanceLock& lock, std::function<void()> onActivate);
  void Close();

 private:
  void OnReadable();

  int fd_ = -1;
  std::string path_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> onActivate_;
};
