// After a KV-41 change the PC forgets the pairing it learnt for the old and
// the new address. Run inside a network namespace the test makes, so the
// machine's own table is never touched.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/ipv4.h"
#include "platform/neighbour_cache.h"
#include "tools/devsim/network_namespace.h"

namespace {

std::string NeighbourTable(const std::string& ns) {
  std::string command = "ip -n " + ns + " neigh show dev veth0";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) text += line;
    ::pclose(pipe);
  }
  return text;
}

TEST(NeighbourCache, CommandIsAnArgumentVectorWithTheDottedAddress) {
  EXPECT_EQ(NeighbourFlushCommand(Ipv4(192, 168, 0, 9)),
            (std::vector<std::string>{"ip", "neigh", "flush", "to", "192.168.0.9"}));
}

TEST(NeighbourCache, FlushDropsOnlyThatAddressInANamespace) {
  devsim::NetworkNamespace pc, devices;
  if (!pc.Create("vlmneigh", "pc") || !devices.Create("vlmneigh", "dev") ||
      !devsim::JoinByVeth(pc, devices)) {
    GTEST_SKIP() << "network namespaces need root and iproute2";
  }
  ASSERT_TRUE(pc.Ip({"addr", "add", "10.66.0.1/24", "dev", "veth0"}));
  ASSERT_TRUE(pc.Ip({"neigh", "add", "10.66.0.5", "lladdr", "00:0a:35:00:00:09", "dev", "veth0",
                     "nud", "reachable"}));
  ASSERT_TRUE(pc.Ip({"neigh", "add", "10.66.0.6", "lladdr", "00:0a:35:00:00:0a", "dev", "veth0",
                     "nud", "reachable"}));
  ASSERT_NE(NeighbourTable(pc.name()).find("10.66.0.5 "), std::string::npos);

  {
    devsim::NamespaceEntry inside(pc);
    ASSERT_TRUE(inside.entered());
    FlushNeighbourEntry(Ipv4(10, 66, 0, 5));
  }
  std::string table = NeighbourTable(pc.name());
  EXPECT_EQ(table.find("10.66.0.5 "), std::string::npos) << table;
  EXPECT_NE(table.find("10.66.0.6 "), std::string::npos) << table;
}

}  // namespace
