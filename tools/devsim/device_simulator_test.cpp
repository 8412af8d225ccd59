/*
 * Checks the simulator's replies in two ways. First it builds the replies directly and compares
 * their byte layout. Then it works over real loopback sockets: each reply must come from its
 * device's own address, a device with answersScan false must stay silent, only the addressed
 * device may answer "nacS", and each received datagram must be recorded. It also checks that Stop
 * keeps commands a peer sent just before closing, and that the devsim program answers a scan and
 * refuses an unknown device kind.
 */
#include "tools/devsim/device_simulator.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/ipv4.h"
#include "platform/udp_socket.h"
#include "tools/devsim/simulator_process.h"

namespace devsim {
namespace {

// Byte-for-byte copy, so the leading 0x02 and any trailing zero byte take part in the comparison.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Sets only kind, address, MAC, tail and units; every other field keeps its default from the
// header, so the device answers "Scan" and takes no TCP connections.
SimulatedDevice Device(DeviceKind kind, uint32_t address, const char* mac, const char* tail = "",
                       std::vector<AttachedUnit> units = {}) {
  SimulatedDevice device;
  device.kind = kind;
  device.address = address;
  device.mac = mac;
  device.tail = tail;
  device.units = std::move(units);
  return device;
}

TEST(DeviceSimulatorReplies, AreLaidOutAsTheDevicesSendThem) {
  SimulatedDevice qex = Device(DeviceKind::Qex, Ipv4(10, 0, 0, 2), "00-0A-35-00-00-01", "",
                               {{1, "v2.10"}, {3, "KV-13 1.05"}});
  SimulatedDevice harva = Device(DeviceKind::Harva, Ipv4(10, 0, 0, 3), "00-0A-35-00-00-02");
  SimulatedDevice mirel = Device(DeviceKind::Mirel, Ipv4(10, 0, 0, 4), "00-0A-35-00-00-03", ":v1.20");
  EXPECT_EQ(Text(ScanReply(qex)), "\x02QEX10.0.0.2:00-0A-35-00-00-01");
  EXPECT_EQ(Text(ScanReply(harva)), "\x02HARVA8x810.0.0.3:00-0A-35-00-00-02");
  // The explicit length 39 keeps the zero byte the unit sends last: 6 for 0x02 and "MIREL", 8 for
  // the address, 1 for ':', 17 for the MAC, 6 for ":v1.20", 1 for the zero. A plain literal would
  // end at the \0.
  EXPECT_EQ(Text(ScanReply(mirel)), std::string("\x02MIREL10.0.0.4:00-0A-35-00-00-03:v1.20\0", 39));
  EXPECT_EQ(Text(*AttachedUnitReply(qex)),
            "\x02XEQ10.0.0.2:00-0A-35-00-00-01:1 'v2.10':3 'KV-13 1.05'");
  EXPECT_EQ(Text(*AttachedUnitReply(harva)), "\x02XEQ10.0.0.3:00-0A-35-00-00-02");
  // A KV-41 unit has no attached units to report, so there is no reply at all rather than an empty
  // one.
  EXPECT_FALSE(AttachedUnitReply(mirel).has_value());
}

// Replies until `count` have come or none came for `quietMs`.
std::vector<std::pair<uint32_t, std::string>> Collect(UdpSocket& socket, size_t count,
                                                      int quietMs = 2000) {
  std::vector<std::pair<uint32_t, std::string>> replies;
  while (replies.size() < count) {
    pollfd fd{socket.fd(), POLLIN, 0};
    // The quiet time restarts for each reply. A timeout (0) or a poll error ends the wait early,
    // with whatever has arrived.
    if (::poll(&fd, 1, quietMs) <= 0) break;
    DatagramPeer from;
    auto datagram = socket.Receive(1500, &from);
    // A failed receive adds nothing and the loop polls again. The sender's address is kept so the
    // tests can see which device address a reply left from.
    if (datagram) replies.push_back({from.address, Text(*datagram)});
  }
  return replies;
}

TEST(DeviceSimulator, AnswersOnLoopbackFromEachDevicesAddress) {
  SimulatorConfig config;
  config.bindAddresses = {Ipv4(127, 0, 0, 255), Ipv4(127, 0, 0, 2)};
  // Port 0 lets the system pick, and discoveryPort() then reports the bound port.
  config.discoveryPort = 0;
  config.devices = {Device(DeviceKind::Qex, Ipv4(127, 0, 0, 2), "00-0A-35-00-00-01", "", {{5, "v1.7"}}),
                    Device(DeviceKind::Mirel, Ipv4(127, 0, 0, 3), "00-0A-35-00-00-03", ":build 9"),
                    Device(DeviceKind::Harva, Ipv4(127, 0, 0, 4), "00-0A-35-00-00-02")};
  config.devices[2].answersScan = false;
  DeviceSimulator simulator(config);
  ASSERT_TRUE(simulator.Start());
  ASSERT_NE(simulator.discoveryPort(), 0);

  UdpSocket scanner;
  ASSERT_TRUE(scanner.Open(Ipv4(127, 0, 0, 1), 0));
  // Needed before the socket may send to the broadcast-style address.
  ASSERT_TRUE(scanner.SetBroadcast(true));
  const uint8_t scan[] = {'S', 'c', 'a', 'n'};
  ASSERT_TRUE(scanner.SendTo(Ipv4(127, 0, 0, 255), simulator.discoveryPort(), scan));
  // The Harva device hears the scan but keeps quiet.
  auto replies = Collect(scanner, 3, 300);
  // Asking for three replies with a 300 ms quiet time and getting two shows that the Harva device
  // stayed silent. The index checks expect the replies in the order of config.devices.
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].first, Ipv4(127, 0, 0, 2));
  EXPECT_EQ(replies[0].second, "\x02QEX127.0.0.2:00-0A-35-00-00-01");
  EXPECT_EQ(replies[1].first, Ipv4(127, 0, 0, 3));
  EXPECT_EQ(replies[1].second, std::string("\x02MIREL127.0.0.3:00-0A-35-00-00-03:build 9\0", 42));

  // "nacS" is a unicast question: only the device it is sent to answers.
  const uint8_t nacs[] = {'n', 'a', 'c', 'S'};
  ASSERT_TRUE(scanner.SendTo(Ipv4(127, 0, 0, 2), simulator.discoveryPort(), nacs));
  replies = Collect(scanner, 1);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].first, Ipv4(127, 0, 0, 2));
  EXPECT_EQ(replies[0].second, "\x02XEQ127.0.0.2:00-0A-35-00-00-01:5 'v1.7'");

  // The scan was heard by three devices but is recorded once, so requests holds one entry per
  // datagram received.
  auto requests = simulator.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].payload, "Scan");
  EXPECT_EQ(requests[0].destination, Ipv4(127, 0, 0, 255));
  EXPECT_EQ(requests[0].sourcePort, scanner.LocalPort());
  EXPECT_EQ(requests[1].payload, "nacS");
  EXPECT_EQ(requests[1].destination, Ipv4(127, 0, 0, 2));
}

// A tool sends a reboot and closes at once; the test that stops the
// simulator right after must still find the command in the log.
TEST(DeviceSimulator, StopTakesWhatPeersSentJustBefore) {
  // Twenty rounds, because the close and Stop are close enough in time that a lost command would
  // show only in some runs.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    SimulatorConfig config;
    config.bindAddresses = {Ipv4(127, 0, 0, 1)};
    config.discoveryPort = 0;
    config.devices = {Device(DeviceKind::Mirel, Ipv4(127, 0, 0, 1), "00-0A-35-00-00-03", ":v1.20")};
    // Port 0 gives the unit a system-picked loader port, which servicePort(0) reads back for the
    // connect below.
    config.devices[0].servicePort = 0;
    DeviceSimulator simulator(config);
    ASSERT_TRUE(simulator.Start());

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(simulator.servicePort(0));
    to.sin_addr.s_addr = htonl(Ipv4(127, 0, 0, 1));
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    // The two commands go in one send with nothing between them; the expected log shows the unit
    // splitting them, after its own "connect" entry. The size minus one leaves out the string's
    // terminating zero.
    const char commands[] = "ACB00000000";
    ASSERT_EQ(::send(fd, commands, sizeof commands - 1, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof commands - 1));
    ::close(fd);
    // Stop follows the close at once, and the log must still hold all three entries.
    simulator.Stop();
    EXPECT_EQ(simulator.state(0).log, (std::vector<std::string>{"connect", "AC", "B00000000"}));
  }
}

TEST(DevsimProgram, ListensUntilStopped) {
  SimulatorProcess process;
  ASSERT_TRUE(process.Start(DEVSIM_BINARY, {"--bind", "127.0.0.1", "--port", "0", "--device",
                                            "harva,127.0.0.1,00-0A-35-00-00-09"}));
  UdpSocket scanner;
  ASSERT_TRUE(scanner.Open(Ipv4(127, 0, 0, 1), 0));
  const uint8_t scan[] = {'S', 'c', 'a', 'n'};
  ASSERT_TRUE(scanner.SendTo(Ipv4(127, 0, 0, 1), process.discoveryPort(), scan));
  auto replies = Collect(scanner, 1);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].second, "\x02HARVA8x8127.0.0.1:00-0A-35-00-00-09");
  process.Stop();

  SimulatorProcess refused;
  // An unknown kind makes devsim stop with a usage message, and the test expects Start to report
  // failure.
  EXPECT_FALSE(refused.Start(DEVSIM_BINARY, {"--device", "toaster,127.0.0.1"}));
}

}  // namespace
}  // namespace devsim
