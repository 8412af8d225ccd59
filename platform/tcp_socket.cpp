/*
 * Implements TcpSocket: each public call runs its Do step and keeps the status through Note, so
 * ErrorText can explain it later. Waits poll the socket together with wakeFd_, an eventfd that
 * Shutdown writes, so a thread blocked in Wait wakes at once. shutDown_ is also checked before
 * each send and receive. The deadline is fixed when a call starts, so one timeout bounds the whole
 * call however many waits it takes.
 */
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/ipv4.h"

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A negative timeout counts as zero: the deadline is now, and the first wait returns kTimeout.
int64_t DeadlineAfter(int32_t timeoutMs) { return NowMs() + (timeoutMs < 0 ? 0 : timeoutMs); }

}  // namespace

// When no eventfd can be made, wakeFd_ stays -1 and DoConnect fails with EMFILE.
TcpSocket::TcpSocket() { wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

TcpSocket::~TcpSocket() {
  Close();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void TcpSocket::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

StreamStatus TcpSocket::Fail(int error) {
  error_ = error;
  return StreamStatus::kError;
}

StreamStatus TcpSocket::Note(StreamStatus status) {
  last_ = status;
  return status;
}

StreamStatus TcpSocket::Wait(short events, int64_t deadlineMs) {
  for (;;) {
    if (shutDown_) return StreamStatus::kClosed;
    int64_t left = deadlineMs - NowMs();
    if (left <= 0) return StreamStatus::kTimeout;
    pollfd fds[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
    // Each poll lasts at most 60 s; the loop recomputes what is left, so a longer timeout is
    // served in pieces.
    int n = ::poll(fds, 2, static_cast<int>(left > 60000 ? 60000 : left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    // The eventfd is never read here, so once written it stays readable and every later wait
    // returns kClosed at once.
    if (shutDown_ || (fds[1].revents & POLLIN)) return StreamStatus::kClosed;
    // Errors and hang-ups show up in the send or receive that follows.
    if (fds[0].revents) return StreamStatus::kOk;
  }
}

StreamStatus TcpSocket::DoConnect(const std::string& host, uint16_t port, int32_t timeoutMs) {
  const int64_t deadline = DeadlineAfter(timeoutMs);
  if (wakeFd_ < 0) return Fail(EMFILE);
  std::optional<uint32_t> address = ParseIpv4(host);
  if (!address) return Fail(EINVAL);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) return Fail(EISCONN);
    // Checked under the mutex: a Shutdown either comes first and stops the connect, or comes later
    // and sees fd_ to shut down.
    if (shutDown_) return StreamStatus::kClosed;
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return Fail(errno);
  }
  int on = 1;
  // Commands are small and each waits for its reply: send them at once.
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = htonl(*address);
  peer.sin_port = htons(port);
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
    return StreamStatus::kOk;
  }
  if (errno != EINPROGRESS) return Fail(errno);
  StreamStatus status = Wait(POLLOUT, deadline);
  if (status != StreamStatus::kOk) return status;
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return Fail(errno);
  if (error != 0) return Fail(error);
  return StreamStatus::kOk;
}

StreamStatus TcpSocket::DoSend(std::span<const uint8_t> data, int32_t timeoutMs) {
  const int64_t deadline = DeadlineAfter(timeoutMs);
  if (fd_ < 0) return Fail(ENOTCONN);
  size_t sent = 0;
  while (sent < data.size()) {
    if (shutDown_) return StreamStatus::kClosed;
    ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      StreamStatus status = Wait(POLLOUT, deadline);
      if (status != StreamStatus::kOk) return status;
      continue;
    }
    // After Shutdown, the failing send is reported as kClosed, not as an error.
    if (shutDown_) return StreamStatus::kClosed;
    // The peer is gone: kClosed, with the errno kept for ErrorText.
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) {
      error_ = errno;
      return StreamStatus::kClosed;
    }
    return Fail(n < 0 ? errno : EIO);
  }
  return StreamStatus::kOk;
}

StreamStatus TcpSocket::DoReceive(std::span<uint8_t> buffer, int32_t timeoutMs, size_t* received) {
  const int64_t deadline = DeadlineAfter(timeoutMs);
  *received = 0;
  if (fd_ < 0) return Fail(ENOTCONN);
  // An empty buffer would make recv return 0, which would read as the peer closing.
  if (buffer.empty()) return Fail(EINVAL);
  for (;;) {
    if (shutDown_) return StreamStatus::kClosed;
    ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n > 0) {
      *received = static_cast<size_t>(n);
      return StreamStatus::kOk;
    }
    if (n == 0) {
      // Cleared so ErrorText reports an orderly close by the peer, not an older errno.
      error_ = 0;
      return StreamStatus::kClosed;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      StreamStatus status = Wait(POLLIN, deadline);
      if (status != StreamStatus::kOk) return status;
      continue;
    }
    if (errno == ECONNRESET) {
      error_ = errno;
      return StreamStatus::kClosed;
    }
    return Fail(errno);
  }
}

StreamStatus TcpSocket::Connect(const std::string& host, uint16_t port, int32_t timeoutMs) {
  return Note(DoConnect(host, port, timeoutMs));
}

StreamStatus TcpSocket::Send(std::span<const uint8_t> data, int32_t timeoutMs) {
  return Note(DoSend(data, timeoutMs));
}

StreamStatus TcpSocket::Receive(std::span<uint8_t> buffer, int32_t timeoutMs, size_t* received) {
  return Note(DoReceive(buffer, timeoutMs, received));
}

void TcpSocket::Shutdown() {
  std::lock_guard<std::mutex> lock(mutex_);
  shutDown_ = true;
  // shutdown, not close: the descriptor stays valid for a thread polling it, while pending sends
  // and receives end.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
  uint64_t one = 1;
  // An eventfd takes an 8-byte count; adding 1 makes it readable.
  if (wakeFd_ >= 0 && ::write(wakeFd_, &one, sizeof one) < 0) {
    // The flag alone still ends the next wait.
  }
}

std::string TcpSocket::ErrorText() const {
  switch (last_) {
    case StreamStatus::kOk:
      return "no error";
    case StreamStatus::kTimeout:
      return "timed out";
    case StreamStatus::kClosed:
      // kClosed has three causes: Shutdown, a reset or broken pipe with its errno kept, or an
      // orderly end with error_ cleared.
      if (shutDown_) return "connection shut down";
      if (error_ != 0) return std::error_code(error_, std::generic_category()).message();
      return "connection closed by the peer";
    case StreamStatus::kError:
      break;
  }
  return std::error_code(error_, std::generic_category()).message();
}

StreamSocketFactory TcpSocketFactory() {
  return [] { return std::make_unique<TcpSocket>(); };
}
