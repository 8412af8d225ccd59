// The version query against simulated Qex devices on 127.0.0.1.

#include "programmer/protocol/version_query.h"

#include <gtest/gtest.h>

#include "programmer/protocol/device_test_support.h"

namespace {

using namespace devicetest;

TEST(VersionQuery, ReadsTheVersionRecords) {
  struct Case {
    const char* name;
    std::string records;
    bool silent;
    std::string expected;
    bool waitsForTheDeadline;
  };
  const Case cases[] = {
      {"blanks and digits", "  1234\n", false, "1234", false},
      {"a name, then the version", "QEX   \nv1.020\n", false, "v1.020", false},
      {"six blanks", "      \n", false, "", false},
      // No second record comes: the first one stands once the time is up.
      {"a letter and nothing more", "v1.020\n", false, "v1.020", true},
      {"a record without its line feed", "  1234 ", false, "[Unknown]", false},
      {"a short record", "  123\n", false, "[Unknown]", true},
      // Part of a second record must not mix with the first one's bytes.
      {"a broken second record", "QEX   \nv1\n", false, "[Unknown]", true},
      {"no answer", "", true, "[Unknown]", true},
  };
  std::vector<devsim::SimulatedDevice> devices;
  for (const Case& c : cases) {
    devsim::SimulatedDevice device = ServiceDevice(devsim::DeviceKind::Qex);
    device.versionRecords = c.records;
    if (c.silent) device.faults.silentAfterCommands = 0;
    devices.push_back(device);
  }
  devsim::DeviceSimulator simulator(LoopbackConfig(devices));
  ASSERT_TRUE(simulator.Start());
  Messages messages;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    DeviceAccess access = Access(simulator.servicePort(i), &messages);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QueryLoadedVersion(access, "127.0.0.1"), c.expected);
    int64_t elapsed = ElapsedMs(start);
    if (c.waitsForTheDeadline) {
      EXPECT_GE(elapsed, access.timings.versionQueryMs - 20);
    } else {
      EXPECT_LT(elapsed, access.timings.versionQueryMs);
    }
    EXPECT_LT(elapsed, access.timings.versionQueryMs + 500);
    // A silent device takes the question without a word.
    EXPECT_EQ(simulator.state(i).log, c.silent ? std::vector<std::string>{}
                                               : std::vector<std::string>{"V"});
  }
}

TEST(VersionQuery, UnknownWhenNoDeviceListens) {
  // A discovery-only device has no command port: its port stays unused.
  devsim::DeviceSimulator simulator(LoopbackConfig({ServiceDevice(devsim::DeviceKind::Qex)}));
  ASSERT_TRUE(simulator.Start());
  uint16_t port = simulator.servicePort(0);
  simulator.Stop();
  Messages messages;
  EXPECT_EQ(QueryLoadedVersion(Access(port, &messages), "127.0.0.1"), "[Unknown]");
  // Only addresses are taken, never names.
  EXPECT_EQ(QueryLoadedVersion(Access(port, &messages), "localhost"), "[Unknown]");
}

}  // namespace
