/*
 * Tests CReturnSock over loopback with a plain UdpSocket as the peer, pumping the Qt event loop
 * through RunEventsUntil. Datagrams reach the callback with the sender's address and port, an
 * empty one is dropped, and a long one arrives cut to kReceiveCapacity. A callback that destroys
 * the socket sees no further datagram.
 */
#include "platform/return_sock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ipv4.h"
#include "platform/test_event_loop.h"

namespace {

constexpr uint32_t kLoopback = Ipv4(127, 0, 0, 1);

struct Received {
  std::vector<uint8_t> data;
  DatagramPeer from;
};

TEST(CReturnSock, HandsEachDatagramToTheCallbackCutTo1500Bytes) {
  TestApplication();
  CReturnSock sock;
  ASSERT_TRUE(sock.Create(kLoopback, 0));
  std::vector<Received> received;
  sock.SetCallback([&](std::span<const uint8_t> data, const DatagramPeer& from) {
    received.push_back({{data.begin(), data.end()}, from});
  });

  UdpSocket peer;
  ASSERT_TRUE(peer.Open(kLoopback, 0));
  const std::string scan = "Scan";
  const std::vector<uint8_t> big(2000, 0x5A);
  ASSERT_TRUE(peer.SendTo(kLoopback, sock.LocalPort(), {reinterpret_cast<const uint8_t*>(scan.data()), scan.size()}));
  ASSERT_TRUE(peer.SendTo(kLoopback, sock.LocalPort(), {}));  // an empty datagram reaches nobody
  ASSERT_TRUE(peer.SendTo(kLoopback, sock.LocalPort(), big));

  ASSERT_TRUE(RunEventsUntil([&] { return received.size() >= 2; }, 3000));
  // After the expected two have arrived, runs the loop 50 ms more so that any extra delivery, such
  // as the empty datagram, would show in the count.
  RunEventsUntil([] { return false; }, 50);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(std::string(received[0].data.begin(), received[0].data.end()), "Scan");
  EXPECT_EQ(received[0].from.address, kLoopback);
  EXPECT_EQ(received[0].from.port, peer.LocalPort());
  EXPECT_EQ(received[1].data, std::vector<uint8_t>(1500, 0x5A));
}

TEST(CReturnSock, CallbackMayDestroyTheSocket) {
  TestApplication();
  auto sock = std::make_unique<CReturnSock>();
  ASSERT_TRUE(sock->Create(kLoopback, 0));
  int calls = 0;
  sock->SetCallback([&](std::span<const uint8_t>, const DatagramPeer&) {
    ++calls;
    // Destroys the socket from inside OnReceive; the second datagram must then never be delivered,
    // so calls stays at 1.
    sock.reset();
  });
  UdpSocket peer;
  ASSERT_TRUE(peer.Open(kLoopback, 0));
  const uint8_t byte[1] = {2};
  ASSERT_TRUE(peer.SendTo(kLoopback, sock->LocalPort(), byte));
  ASSERT_TRUE(peer.SendTo(kLoopback, sock->LocalPort(), byte));
  EXPECT_TRUE(RunEventsUntil([&] { return sock == nullptr; }, 3000));
  RunEventsUntil([] { return false; }, 50);
  EXPECT_EQ(calls, 1);
}

}  // namespace
