#pragma once
// A connected byte stream as the device protocols use it. Every wait is
// bounded by the caller's timeout, and Shutdown, which any thread may call,
// ends a pending connect, send or receive at once: that is how a user's
// abort reaches a worker blocked on a device.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

enum class StreamStatus : int32_t {
  kOk = 0,
  kClosed,   // the peer closed the connection, or Shutdown was called
  kTimeout,  // nothing happened within the timeout
  kError,    // the system reported an error (ErrorText tells which)
};

class IStreamSocket {
 public:
  virtual ~IStreamSocket() = default;

  // host is a dotted IPv4 address; names are not resolved.
  virtual StreamStatus Connect(const std::string& host, uint16_t port, int32_t timeoutMs) = 0;
  // All of data, or a failure; timeoutMs bounds the whole send.
  virtual StreamStatus Send(std::span<const uint8_t> data, int32_t timeoutMs) = 0;
  // One receive of at least one and at most buffer.size() bytes.
  virtual StreamStatus Receive(std::span<uint8_t> buffer, int32_t timeoutMs, size_t* received) = 0;
  // Both directions; safe from any thread, also before Connect and after
  // the socket was closed.
  virtual void Shutdown() = 0;
  // What the last failure was, for the user: "connection refused".
  virtual std::string ErrorText() const = 0;
};

// Makes unconnected sockets; tests hand in doubles.
using StreamSocketFactory = std::function<std::unique_ptr<IStreamSocket>()>;
