/*
 * Implements TcpClient on a non-blocking socket. Connect, Send and WaitReadable wait through Wait,
 * which polls in slices of at most kPumpSliceMs when a pump is given and calls the pump between
 * slices. Each failure stores its errno in error_ for Error(). Create must come before Connect.
 */
#include "platform/tcp_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace {

// How long one poll slice lasts when a pump has to run between slices.
constexpr int32_t kPumpSliceMs = 20;

}  // namespace

TcpClient::~TcpClient() { Close(); }

bool TcpClient::Create() {
  Close();
  error_ = 0;
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  return true;
}

void TcpClient::Close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

int32_t TcpClient::Wait(short events, int32_t timeoutMs, const Pump& pump) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    int32_t slice = static_cast<int32_t>(left.count() > 0 ? left.count() : 0);
    // Example: 3000 ms with a pump gives 20 ms slices, about 150 polls with the pump between them;
    // without a pump one poll covers the whole wait.
    if (pump && slice > kPumpSliceMs) slice = kPumpSliceMs;
    pollfd fd{fd_, events, 0};
    int n = ::poll(&fd, 1, slice);
    // Any revents, an error or hang-up too, counts as ready; the call that follows finds the
    // cause.
    if (n > 0) return 1;
    if (n < 0 && errno != EINTR) {
      error_ = errno;
      return -1;
    }
    // Checked after the poll, so a zero or negative timeout still polls once.
    if (Clock::now() >= deadline) return 0;
    if (pump) pump();
    // The pump may have closed the connection.
    if (fd_ < 0) {
      error_ = EBADF;
      return -1;
    }
  }
}

bool TcpClient::Connect(uint32_t address, uint16_t port, int32_t timeoutMs, const Pump& pump) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = htonl(address);
  peer.sin_port = htons(port);
  // Immediate success needs no wait; EINPROGRESS means the connect is pending and POLLOUT will
  // mark its end.
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) return true;
  if (errno != EINPROGRESS) {
    error_ = errno;
    return false;
  }
  int32_t ready = Wait(POLLOUT, timeoutMs, pump);
  if (ready <= 0) {
    if (ready == 0) error_ = ETIMEDOUT;
    return false;
  }
  int result = 0;
  socklen_t length = sizeof result;
  // POLLOUT comes for a failed connect too: SO_ERROR holds the outcome.
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &result, &length) != 0) result = errno;
  if (result != 0) {
    error_ = result;
    return false;
  }
  return true;
}

int32_t TcpClient::Send(std::span<const uint8_t> data, const Pump& pump) {
  // A peer that never reads is given this long per stall before we give up.
  constexpr int32_t kStallMs = 5000;
  size_t sent = 0;
  while (sent < data.size()) {
    if (fd_ < 0) {
      error_ = EBADF;
      return -1;
    }
    // MSG_NOSIGNAL turns a closed peer into EPIPE instead of a SIGPIPE that would end the process.
    ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (Wait(POLLOUT, kStallMs, pump) <= 0) return -1;
      continue;
    }
    error_ = n < 0 ? errno : EPIPE;
    return -1;
  }
  return static_cast<int32_t>(sent);
}

TcpClient::Received TcpClient::ReceiveNow(std::span<uint8_t> buffer, size_t* count) {
  *count = 0;
  if (fd_ < 0) {
    error_ = EBADF;
    return Received::kError;
  }
  for (;;) {
    ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n > 0) {
      *count = static_cast<size_t>(n);
      return Received::kData;
    }
    // For an empty buffer recv also returns 0, which then means no data rather than the end of the
    // stream.
    if (n == 0) return buffer.empty() ? Received::kNothingYet : Received::kClosed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Received::kNothingYet;
    error_ = errno;
    return Received::kError;
  }
}

int32_t TcpClient::WaitReadable(int32_t timeoutMs, const Pump& pump) {
  if (fd_ < 0) {
    error_ = EBADF;
    return -1;
  }
  return Wait(POLLIN, timeoutMs, pump);
}
