/*
 * Implements JobRun's steps over one stream socket made by access_.sockets. Each step checks for
 * an abort first, then calls the socket. Any status other than kOk becomes a failure text in
 * StreamFailed, and Fail stores it in the job record and the result. While a connection is open it
 * is registered with the job record, and Disconnect unregisters it before closing it.
 */
#include "programmer/protocol/job_run.h"

#include <chrono>
#include <cstdio>

#include "platform/diagnostics.h"

namespace {

// Deadlines use steady_clock, so changing the wall clock does not stretch or cut them.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::string Printable(std::string_view bytes) {
  std::string text;
  // At most 40 bytes are shown: a 50-byte input gives its first 40, rendered, then "...".
  size_t shown = bytes.size() < 40 ? bytes.size() : 40;
  for (size_t i = 0; i < shown; ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F) {
      text.push_back(static_cast<char>(c));
    } else {
      char escaped[5];
      // Five chars hold backslash, x, two hex digits and the terminating NUL exactly.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text.append(escaped);
    }
  }
  if (shown < bytes.size()) text.append("...");
  return text;
}

JobRun::JobRun(const DeviceAccess& access, JobRecord& job) : access_(access), job_(job) {}

JobRun::~JobRun() { Disconnect(); }

void JobRun::Disconnect() {
  if (!socket_) return;
  // The record loses its pointer before the socket is shut down and destroyed, so an abort never
  // reaches a freed socket.
  job_.SetSocket(nullptr);
  socket_->Shutdown();
  socket_.reset();
}

bool JobRun::Connect(uint16_t port) {
  Disconnect();
  if (Aborted()) {
    result_ = Cancelled();
    return false;
  }
  // A missing factory is treated the same as one that returns null.
  socket_ = access_.sockets ? access_.sockets() : nullptr;
  if (!socket_) {
    result_ = Fail("no socket could be made");
    return false;
  }
  job_.SetSocket(socket_.get());
  StreamStatus status = socket_->Connect(job_.host, port, access_.timings.connectMs);
  if (status == StreamStatus::kOk) return true;
  char what[64];
  std::snprintf(what, sizeof what, "connecting to port %u", port);
  return StreamFailed(status, what);
}

bool JobRun::Send(std::string_view bytes, const char* what) {
  if (Aborted()) {
    result_ = Cancelled();
    return false;
  }
  if (!socket_) return StreamFailed(StreamStatus::kError, what);
  StreamStatus status = socket_->Send(
      {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, access_.timings.sendMs);
  return status == StreamStatus::kOk || StreamFailed(status, what);
}

bool JobRun::ReceiveSome(std::span<uint8_t> buffer, int32_t timeoutMs, size_t* received,
                         const char* what) {
  *received = 0;
  if (Aborted()) {
    result_ = Cancelled();
    return false;
  }
  if (!socket_) return StreamFailed(StreamStatus::kError, what);
  StreamStatus status = socket_->Receive(buffer, timeoutMs, received);
  return status == StreamStatus::kOk || StreamFailed(status, what);
}

bool JobRun::ReceiveAll(std::span<uint8_t> buffer, int32_t timeoutMs, const char* what) {
  // The deadline is shared by every receive, so timeoutMs bounds the whole read. For example, with
  // 1000 ms, if the first receive took 700 ms the next gets 300 ms; once past, receives get 0 ms.
  const int64_t deadline = NowMs() + timeoutMs;
  size_t got = 0;
  while (got < buffer.size()) {
    int64_t left = deadline - NowMs();
    size_t n = 0;
    if (!ReceiveSome(buffer.subspan(got), left > 0 ? static_cast<int32_t>(left) : 0, &n, what)) {
      return false;
    }
    got += n;
  }
  return true;
}

bool JobRun::Pause(int32_t milliseconds) {
  if (job_.Pause(milliseconds)) return true;
  result_ = Cancelled();
  return false;
}

bool JobRun::StreamFailed(StreamStatus status, const char* what) {
  std::string reason = what;
  switch (status) {
    case StreamStatus::kTimeout:
      reason += ": the device did not answer in time";
      break;
    case StreamStatus::kClosed:
      reason += ": the device closed the connection";
      break;
    default:
      reason += ": ";
      // Only a live socket can describe its own error.
      reason += socket_ ? socket_->ErrorText() : "no connection";
      break;
  }
  result_ = Fail(reason);
  return false;
}

int32_t JobRun::Cancelled() {
  // failure is set before the result, so the record says why the run ended.
  job_.failure = "cancelled";
  return result_ = kJobCancelled;
}

int32_t JobRun::Fail(const std::string& reason) {
  // A step that fails because the user's abort shut the connection down is
  // a cancellation, whatever the socket said.
  if (Aborted()) return Cancelled();
  job_.failure = reason;
  DiagnosticLog("pennock: %s: %s", job_.host.c_str(), reason.c_str());
  return result_ = kJobFailed;
}
