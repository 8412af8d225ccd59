#pragma once
// The blocking connection the change procedure talks to a device through: a
// receive gives up after a fixed time without data, and every wait keeps the
// user interface alive through the pump function.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/tcp_client.h"

namespace wistra {

class CSocketEx {
 public:
  // The period of one wait for data.
  static constexpr int32_t kWaitIntervalMs = 500;
  // How long a connection attempt may take before it counts as failed.
  static constexpr int32_t kConnectTimeoutMs = 10000;

  explicit CSocketEx(int32_t timeoutMs, TcpClient::Pump pump = {});

  bool Create() { return client_.Create(); }
  bool Connect(uint32_t address, uint16_t port);
  void Close() { client_.Close(); }

  // The whole text; its length, or -1.
  int32_t Send(std::string_view text);

  // Data as soon as some has arrived: its count; 0 when the peer closed the
  // connection, when nothing arrived within the retry count of waits, or
  // when a receive is already waiting on this socket (Error() is then
  // EINPROGRESS); -1 on a failure.
  int32_t Receive(std::span<uint8_t> buffer);

  int32_t waitInterval() const { return waitInterval_; }
  int32_t retryCount() const { return retryCount_; }
  int Error() const { return inProgressError_ ? inProgressError_ : client_.Error(); }

 private:
  TcpClient client_;
  TcpClient::Pump pump_;
  int32_t waitInterval_ = kWaitIntervalMs;
  int32_t retryCount_;
  bool receiving_ = false;
  int inProgressError_ = 0;
};

// ReadUntil gives up after this many bytes without the terminator.
inline constexpr uint32_t kReadUntilMaxBytes = 4096;

// Receives one byte at a time, storing while fewer than `buffer.size()` are
// stored, until a byte equal to `terminator`, a receive that gives 0 or
// fails, kReadUntilMaxBytes bytes received, or the socket's longest silent
// receive ((retry count + 1) wait intervals) gone by since the start; the
// count stored. A device that streams without the terminator so holds the
// caller for at most about twice that time.
size_t ReadUntil(CSocketEx& socket, std::span<uint8_t> buffer, uint8_t terminator);

// Receives until `buffer` is full or a receive gives 0 or fails: a reply of
// known size may arrive in pieces. The count stored.
size_t ReceiveFull(CSocketEx& socket, std::span<uint8_t> buffer);

}  // namespace wistra
