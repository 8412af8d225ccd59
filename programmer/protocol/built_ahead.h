#pragma once
// Items built in order on a thread of their own while the caller uses the
// one before: a job whose frames take about as long to build as to send
// keeps both going, and builds the next record's frames while the device
// programs the current one. At most two items are built ahead of the one
// the caller holds (a lead that rides out a late turn of either thread), so
// the storage of three items serves the whole job.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

template <class T>
class BuiltAhead {
 public:
  static constexpr size_t kItems = 3;

  // Builds *item as item `index`; false stops the building there. It runs
  // on the builder thread and reuses the storage of an item taken earlier.
  using Build = std::function<bool(size_t index, T* item)>;

  BuiltAhead(size_t count, Build build) : count_(count), build_(std::move(build)) {
    builder_ = std::thread([this] { Run(); });
  }
  // Stops the builder after the item it is on, if any.
  ~BuiltAhead() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    returned_.notify_one();
    builder_.join();
  }
  BuiltAhead(const BuiltAhead&) = delete;
  BuiltAhead& operator=(const BuiltAhead&) = delete;

  // The next item in order, once built; the item returned before goes back
  // to the builder. Null after the last item, and at an item whose build
  // failed (every later call is null too).
  T* Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (taken_ > released_) {
      released_ = taken_;
      if (builderAsleep_) {
        // Woken after the unlock, the builder does not find the lock still
        // held: one wake-up, not two.
        lock.unlock();
        returned_.notify_one();
        lock.lock();
      }
    }
    if (taken_ == count_) return nullptr;
    builtOrFailed_.wait(lock, [this] { return built_ > taken_ || failed_; });
    if (built_ == taken_) return nullptr;
    return &items_[taken_++ % kItems];
  }

 private:
  void Run() {
    for (size_t i = 0; i < count_; ++i) {
      auto mayBuild = [&] { return stop_ || i < released_ + kItems; };
      // The caller gives items back at the pace of its sends, often within
      // a build's time: the builder watches for that a while before it
      // sleeps, since waking a sleeping thread costs the caller a system
      // call that can take as long as a send.
      const auto until = std::chrono::steady_clock::now() + kWatch;
      while (!mayBuild() && std::chrono::steady_clock::now() < until) Relax();
      {
        std::unique_lock<std::mutex> lock(mutex_);
        builderAsleep_ = true;
        returned_.wait(lock, mayBuild);
        builderAsleep_ = false;
        if (stop_) return;
      }
      const bool built = build_(i, &items_[i % kItems]);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (built) {
          ++built_;
        } else {
          failed_ = true;
        }
      }
      builtOrFailed_.notify_one();
      if (!built) return;
    }
  }

  static constexpr std::chrono::microseconds kWatch{300};

  static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
  }

  const size_t count_;
  const Build build_;
  std::array<T, kItems> items_{};
  std::mutex mutex_;
  std::condition_variable returned_;       // the builder waits for an item back
  std::condition_variable builtOrFailed_;  // the caller waits for the next item
  size_t built_ = 0;                  // items ready, counted from the first
  size_t taken_ = 0;                  // items handed to the caller
  std::atomic<size_t> released_ = 0;  // items the caller has given back
  bool builderAsleep_ = false;
  bool failed_ = false;
  std::atomic<bool> stop_ = false;
  std::thread builder_;
};
