#pragma once
// IStreamSocket over a POSIX TCP socket: non-blocking underneath, every wait
// a poll that also watches an event the Shutdown call raises.

#include <atomic>
#include <mutex>

#include "platform/stream_socket.h"

class TcpSocket final : public IStreamSocket {
 public:
  TcpSocket();
  ~TcpSocket() override;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  StreamStatus Connect(const std::string& host, uint16_t port, int32_t timeoutMs) override;
  StreamStatus Send(std::span<const uint8_t> data, int32_t timeoutMs) override;
  StreamStatus Receive(std::span<uint8_t> buffer, int32_t timeoutMs, size_t* received) override;
  void Shutdown() override;
  std::string ErrorText() const override;

 private:
  // Waits for `events` on the socket until the deadline; kOk when they came.
  StreamStatus Wait(short events, int64_t deadlineMs);
  StreamStatus DoConnect(const std::string& host, uint16_t port, int32_t timeoutMs);
  StreamStatus DoSend(std::span<const uint8_t> data, int32_t timeoutMs);
  StreamStatus DoReceive(std::span<uint8_t> buffer, int32_t timeoutMs, size_t* received);
  StreamStatus Fail(int error);
  // Keeps the status for ErrorText.
  StreamStatus Note(StreamStatus status);
  void Close();

  // Guards fd_ against Shutdown from another thread while this one closes it.
  mutable std::mutex mutex_;
  int fd_ = -1;
  int wakeFd_ = -1;
  std::atomic<bool> shutDown_{false};
  int error_ = 0;
  StreamStatus last_ = StreamStatus::kOk;
};

StreamSocketFactory TcpSocketFactory();
