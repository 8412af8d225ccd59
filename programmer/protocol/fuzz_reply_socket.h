#pragma once
// For the protocol fuzz targets: a device that answers with the bytes of a
// fuzz input. Each receive hands out the next piece, the piece sizes cycling
// so that replies break at every place, and the connection reads as closed
// once the bytes run out. What the programmer sends is dropped. Every
// connection the job makes reads on from where the last one stopped.

#include <sys/prctl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/diagnostics.h"
#include "platform/stream_socket.h"
#include "programmer/protocol/progress_job.h"

namespace fuzzing {

class ReplyStream {
 public:
  explicit ReplyStream(std::span<const uint8_t> bytes) : rest_(bytes) {}

  StreamStatus Receive(std::span<uint8_t> buffer, size_t* received) {
    static constexpr size_t kPieces[] = {1, 5, 64, 2, 4096, 7};
    *received = 0;
    if (rest_.empty() || buffer.empty()) return StreamStatus::kClosed;
    size_t n = kPieces[turn_++ % std::size(kPieces)];
    if (n > buffer.size()) n = buffer.size();
    if (n > rest_.size()) n = rest_.size();
    for (size_t i = 0; i < n; ++i) buffer[i] = rest_[i];
    rest_ = rest_.subspan(n);
    *received = n;
    return StreamStatus::kOk;
  }

 private:
  std::span<const uint8_t> rest_;
  size_t turn_ = 0;
};

class ReplySocket : public IStreamSocket {
 public:
  explicit ReplySocket(ReplyStream* replies) : replies_(replies) {}

  StreamStatus Connect(const std::string&, uint16_t, int32_t) override { return StreamStatus::kOk; }
  StreamStatus Send(std::span<const uint8_t>, int32_t) override {
    return shut_ ? StreamStatus::kClosed : StreamStatus::kOk;
  }
  StreamStatus Receive(std::span<uint8_t> buffer, int32_t, size_t* received) override {
    *received = 0;
    return shut_ ? StreamStatus::kClosed : replies_->Receive(buffer, received);
  }
  void Shutdown() override { shut_ = true; }
  std::string ErrorText() const override { return "closed"; }

 private:
  ReplyStream* replies_;
  bool shut_ = false;
};

// Access to a device answering from `replies`, with no pause or wait that
// would slow a run.
// The diagnostic lines of failed runs are formatted and dropped, and a
// pause of 0 ms takes no timer slack.
inline DeviceAccess ReplyAccess(ReplyStream* replies, MessageSink messages) {
  static const DiagnosticSink previous = SetDiagnosticSink([](std::string_view) {});
  static const int slack = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  (void)previous;
  (void)slack;
  DeviceAccess access;
  access.sockets = [replies] { return std::make_unique<ReplySocket>(replies); };
  access.messages = std::move(messages);
  access.timings = ProtocolTimings{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  return access;
}

// Progress is taken and forgotten.
class NullProgress : public ProgressNotify {
 public:
  void SetText(const std::string&) override {}
  void SetPos(uint32_t) override {}
  void SetRange(uint32_t) override {}
};

}  // namespace fuzzing
