#pragma once
// A TCP client connection for the tools that talk to one device at a time
// on the user-interface thread: every wait is bounded, and while it waits the
// connection calls a pump function, so that the caller's window keeps
// painting.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

class TcpClient {
 public:
  // Called every few milliseconds while a call waits; may be empty.
  using Pump = std::function<void()>;

  TcpClient() = default;
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // Makes the socket; false (with Error()) when the system refuses.
  bool Create();
  // Connects to address:port (host order), waiting at most `timeoutMs`.
  bool Connect(uint32_t address, uint16_t port, int32_t timeoutMs, const Pump& pump);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // Sends all of `data`, waiting while the system's buffer is full; the
  // count sent, or -1 when the connection fails.
  int32_t Send(std::span<const uint8_t> data, const Pump& pump);

  enum class Received { kData, kClosed, kNothingYet, kError };
  // Takes what has arrived, without waiting.
  Received ReceiveNow(std::span<uint8_t> buffer, size_t* count);
  // Waits until data (or the end of the connection) can be taken: 1, after
  // `timeoutMs` without: 0, when the wait fails: -1.
  int32_t WaitReadable(int32_t timeoutMs, const Pump& pump);

  // The errno of the last failure, 0 when there was none.
  int Error() const { return error_; }

 private:
  // poll() on the socket in slices, pumping between them.
  int32_t Wait(short events, int32_t timeoutMs, const Pump& pump);

  int fd_ = -1;
  int error_ = 0;
};
