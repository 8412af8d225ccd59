/*
 * Wraps a TcpClient so that connecting, sending and waiting all run the pump function. It adds a
 * receive that retries a non-blocking read between timed waits, and ReadUntil and ReceiveFull are
 * built on that receive. The receiving_ flag turns away a nested Receive started from code the
 * pump runs.
 */
#include "netsetup/socket_ex.h"

#include <cerrno>
#include <chrono>
#include <utility>

namespace wistra {

CSocketEx::CSocketEx(int32_t timeoutMs, TcpClient::Pump pump)
    : pump_(std::move(pump)), retryCount_((timeoutMs + kWaitIntervalMs - 1) / kWaitIntervalMs) {}

bool CSocketEx::Connect(uint32_t address, uint16_t port) {
  return client_.Connect(address, port, kConnectTimeoutMs, pump_);
}

int32_t CSocketEx::Send(std::string_view text) {
  return client_.Send({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, pump_);
}

int32_t CSocketEx::Receive(std::span<uint8_t> buffer) {
  inProgressError_ = 0;
  // The pump may run code that reaches this socket again.
  if (receiving_) {
    inProgressError_ = EINPROGRESS;
    return 0;
  }
  receiving_ = true;
  // The guard clears receiving_ on every return path, including the error returns.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{receiving_};

  for (int32_t tries = 0;; ++tries) {
    size_t count = 0;
    switch (client_.ReceiveNow(buffer, &count)) {
      case TcpClient::Received::kData:
        return static_cast<int32_t>(count);
      case TcpClient::Received::kClosed:
        return 0;
      case TcpClient::Received::kError:
        return -1;
      case TcpClient::Received::kNothingYet:
        break;
    }
    // With 3 retries, reads happen at tries 0 to 3, with one wait between each pair.
    if (tries >= retryCount_) return 0;
    if (client_.WaitReadable(waitInterval_, pump_) < 0) return -1;
  }
}

size_t ReadUntil(CSocketEx& socket, std::span<uint8_t> buffer, uint8_t terminator) {
  // With 3 retries the deadline is 4 × 500 = 2000 ms away. It is checked only after each byte, and
  // each Receive may itself wait up to that long.
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::milliseconds(int64_t{socket.retryCount() + 1} * socket.waitInterval());
  size_t stored = 0;
  for (uint32_t received = 0; received < kReadUntilMaxBytes; ++received) {
    uint8_t byte = 0;
    if (socket.Receive({&byte, 1}) <= 0) break;
    // Bytes past the buffer's end are still received and dropped, so the terminator can still end
    // the read.
    if (stored < buffer.size()) buffer[stored++] = byte;
    if (byte == terminator) break;
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  return stored;
}

size_t ReceiveFull(CSocketEx& socket, std::span<uint8_t> buffer) {
  size_t stored = 0;
  while (stored < buffer.size()) {
    int32_t n = socket.Receive(buffer.subspan(stored));
    if (n <= 0) break;
    stored += static_cast<size_t>(n);
  }
  return stored;
}

}  // namespace wistra
