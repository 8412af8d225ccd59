// The TCP socket against listeners the test makes on 127.0.0.1.

#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// A socket bound to a free loopback port; listening only when asked, so
// that a connect to an unlistened one is refused.
class LoopbackPort {
 public:
  // Binding to port 0 lets the system pick a free port, which getsockname then reads back; without
  // listen, a connect to that port is refused rather than queued.
  explicit LoopbackPort(bool listen) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
    if (listen) ::listen(fd_, 4);
  }
  // The accepted peer, if any, is closed before the bound socket.
  ~LoopbackPort() {
    if (peer_ >= 0) ::close(peer_);
    ::close(fd_);
  }
  uint16_t port() const { return port_; }
  // Blocks until a connection is waiting, so call it after the client has connected; the
  // descriptor is kept so the destructor closes it.
  int Accept() { return peer_ = ::accept(fd_, nullptr, nullptr); }
  // Closing the accepted end makes the client's next receive see the end of the stream; -1 keeps
  // the destructor from closing it again.
  void ClosePeer() {
    ::close(peer_);
    peer_ = -1;
  }

 private:
  int fd_ = -1;
  int peer_ = -1;
  uint16_t port_ = 0;
};

// The span views the string's own characters, so it is valid only while the string lives; a
// temporary passed straight to Send lasts to the end of that call.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Whole milliseconds on the monotonic clock, rounded down.
int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

TEST(TcpSocket, ConnectFailuresSayWhy) {
  LoopbackPort closed(false);
  struct Case {
    std::string host;
    uint16_t port;
    std::string text;
  };
  // The first case reaches a bound but unlistened port, so the system refuses it; the other two
  // never get as far as a connect.
  const Case cases[] = {
      {"127.0.0.1", closed.port(), "Connection refused"},
      // Only dotted addresses: a name is never looked up.
      {"localhost", closed.port(), "Invalid argument"},
      {"127.0.0.1.5", closed.port(), "Invalid argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    TcpSocket socket;
    EXPECT_EQ(socket.Connect(c.host, c.port, 1000), StreamStatus::kError);
    EXPECT_EQ(socket.ErrorText(), c.text);
  }
}

TEST(TcpSocket, CarriesBytesBothWaysAndTellsAClosedPeer) {
  LoopbackPort listener(true);
  TcpSocket socket;
  ASSERT_EQ(socket.Connect("127.0.0.1", listener.port(), 1000), StreamStatus::kOk);
  int peer = listener.Accept();
  ASSERT_GE(peer, 0);

  ASSERT_EQ(socket.Send(Bytes("\x02V"), 1000), StreamStatus::kOk);
  char got[8] = {};
  ASSERT_EQ(::recv(peer, got, sizeof got, 0), 2);
  EXPECT_EQ(std::string(got, 2), "\x02V");

  // Seven bytes against a four-byte buffer: the first receive takes "  12", the second the
  // remaining three, "34\n".
  ASSERT_EQ(::send(peer, "  1234\n", 7, 0), 7);
  uint8_t buffer[4];
  size_t received = 0;
  // A receive never writes past its buffer: the rest waits for the next one.
  ASSERT_EQ(socket.Receive(buffer, 1000, &received), StreamStatus::kOk);
  EXPECT_EQ(received, 4u);
  ASSERT_EQ(socket.Receive(buffer, 1000, &received), StreamStatus::kOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), received), "34\n");

  auto start = std::chrono::steady_clock::now();
  // Nothing more is waiting, so the 100 ms receive must time out; 90 leaves slack for clock
  // rounding.
  EXPECT_EQ(socket.Receive(buffer, 100, &received), StreamStatus::kTimeout);
  EXPECT_GE(ElapsedMs(start), 90);
  EXPECT_EQ(socket.ErrorText(), "timed out");

  // Closing the accepted end is the peer going away: the next receive reports kClosed with no
  // bytes.
  listener.ClosePeer();
  EXPECT_EQ(socket.Receive(buffer, 1000, &received), StreamStatus::kClosed);
  EXPECT_EQ(received, 0u);
  EXPECT_EQ(socket.ErrorText(), "connection closed by the peer");
}

TEST(TcpSocket, ShutdownFromAnotherThreadEndsAWaitAtOnce) {
  LoopbackPort listener(true);
  TcpSocket socket;
  ASSERT_EQ(socket.Connect("127.0.0.1", listener.port(), 1000), StreamStatus::kOk);
  ASSERT_GE(listener.Accept(), 0);

  // The 50 ms sleep lets the receive below be already waiting when Shutdown comes.
  std::thread aborter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    socket.Shutdown();
  });
  auto start = std::chrono::steady_clock::now();
  uint8_t buffer[4];
  size_t received = 0;
  // With a 10 s timeout, finishing within 5 s shows Shutdown ended the wait, not the timeout.
  EXPECT_EQ(socket.Receive(buffer, 10000, &received), StreamStatus::kClosed);
  EXPECT_LT(ElapsedMs(start), 5000);
  // Joining first means the other thread is done with the socket before ErrorText reads it.
  aborter.join();
  EXPECT_EQ(socket.ErrorText(), "connection shut down");
  EXPECT_EQ(socket.Send(Bytes("x"), 1000), StreamStatus::kClosed);

  // A socket shut down before it connects never connects.
  TcpSocket early;
  early.Shutdown();
  EXPECT_EQ(early.Connect("127.0.0.1", listener.port(), 1000), StreamStatus::kClosed);
}

TEST(TcpSocket, ASendToAPeerThatDoesNotReadIsBounded) {
  LoopbackPort listener(true);
  TcpSocket socket;
  ASSERT_EQ(socket.Connect("127.0.0.1", listener.port(), 1000), StreamStatus::kOk);
  ASSERT_GE(listener.Accept(), 0);
  // Far more than the two socket buffers hold.
  std::vector<uint8_t> lots(64u << 20, 'W');
  auto start = std::chrono::steady_clock::now();
  // The peer never reads, so the send stalls once the buffers fill; the 200 ms timeout must end
  // it.
  EXPECT_EQ(socket.Send(lots, 200), StreamStatus::kTimeout);
  EXPECT_LT(ElapsedMs(start), 5000);
}

}  // namespace
