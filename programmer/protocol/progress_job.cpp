#include "programmer/protocol/progress_job.h"

#include <chrono>

void JobRecord::Abort() {
  std::lock_guard<std::mutex> lock(mutex_);
  abort_ = true;
  if (socket_) socket_->Shutdown();
  aborted_.notify_all();
}

bool JobRecord::AbortRequested() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return abort_;
}

void JobRecord::SetSocket(IStreamSocket* socket) {
  std::lock_guard<std::mutex> lock(mutex_);
  socket_ = socket;
  if (socket_ && abort_) socket_->Shutdown();
}

bool JobRecord::Pause(int32_t milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A pause of nothing must not give the thread up: a wait that times out at
  // once still sleeps for the timer's slack and a turn of the scheduler.
  if (milliseconds <= 0) return !abort_;
  aborted_.wait_for(lock, std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds),
                    [this] { return abort_; });
  return !abort_;
}
