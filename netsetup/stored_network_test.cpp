/*
 * Tests Settings.xml reading and writing against files in a scratch folder. The tests cover how
 * element text becomes a network and mask, which damaged files fall back to the default, which
 * element counts when names repeat, that a save changes nothing else, and that a save never
 * creates a file or element. The fixture writes and reads in binary mode so bytes compare exactly,
 * and File wraps a value in a well-formed document.
 */
#include "netsetup/stored_network.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ipv4.h"
#include "platform/scratch_folder.h"

namespace wistra {
namespace {

class StoredNetworkFile : public ::testing::Test {
 protected:
  void Write(const std::string& text) {
    std::ofstream out(path_, std::ios::binary);
    out << text;
  }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string File(const std::string& value) {
    return "<?xml version=\"1.0\"?>\n<Settings>\n  <IPAddress>\n    <NetworkAddress>" + value +
           "</NetworkAddress>\n  </IPAddress>\n</Settings>\n";
  }

  ScratchFolder folder_;
  // path_ is declared after folder_, so the folder exists before File is called.
  const std::string path_ = folder_.File("Settings.xml");
};

TEST_F(StoredNetworkFile, TextGivesNetworkAndMask) {
  struct Case {
    std::string value;
    bool read;
    const char* network = "";
    const char* mask = "";
  };
  const Case cases[] = {
      {"192.168.0", true, "192.168.0.0", "255.255.255.0"},
      {"10", true, "10.0.0.0", "255.0.0.0"},
      {"172.16", true, "172.16.0.0", "255.255.0.0"},
      {"192.168.0.0", true, "192.168.0.0", "255.255.255.255"},
      {"192.168.", true, "192.168.0.0", "255.255.0.0"},
      {"10.1.2.3.4", true, "10.1.2.3", "255.255.255.255"},
      {"10..5", true, "10.0.5.0", "255.255.255.0"},
      {"", true, "0.0.0.0", "0.0.0.0"},
      {"  10.2\n", true, "10.2.0.0", "255.255.0.0"},
      {"<!-- kept apart -->10.<![CDATA[3]]>", true, "10.3.0.0", "255.255.0.0"},
      {"192.168.a", false},
      {"192.168.0.-1", false},
      {"10.1 .0", false},
      // Above 255 an octet would run into its neighbour.
      {"10.256", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Write(File(c.value));
    // The outputs start non-zero, so an expected zero cannot pass by accident.
    uint32_t network = 0x01010101u;
    uint32_t mask = 0x01010101u;
    ASSERT_EQ(ReadStoredNetwork(path_, &network, &mask), c.read);
    if (!c.read) continue;
    EXPECT_EQ(FormatIpv4(network), c.network);
    EXPECT_EQ(FormatIpv4(mask), c.mask);
  }
}

// Names are matched by exact case, and Settings must be the top-level element, so the lower-case
// root and the nested root both fall back to the default.
TEST_F(StoredNetworkFile, MissingDamagedOrIncompleteFileGivesTheDefault) {
  const std::string files[] = {
      "",                                                     // no file at all
      "<Settings><IPAddress><NetworkAddress>10.1",            // cut short
      "\x01\x02garbage",                                      // not XML
      "<Settings><IPAddress/></Settings>",                    // element missing
      "<settings><IPAddress><NetworkAddress>10</NetworkAddress></IPAddress></settings>",
      "<Other><Settings><IPAddress><NetworkAddress>10</NetworkAddress></IPAddress></Settings></Other>",
      "<Settings><IPAddress><NetworkAddress>10.x</NetworkAddress></IPAddress></Settings>",
  };
  for (const std::string& text : files) {
    SCOPED_TRACE(text);
    // The file is removed first so that the empty entry really leaves no file.
    std::filesystem::remove(path_);
    if (!text.empty()) Write(text);
    uint32_t network = 0;
    uint32_t mask = 0;
    LoadStoredNetwork(path_, &network, &mask);
    EXPECT_EQ(FormatIpv4(network), "192.168.0.0");
    EXPECT_EQ(FormatIpv4(mask), "255.255.255.0");
  }
  uint32_t network = 0;
  uint32_t mask = 0;
  LoadStoredNetwork("", &network, &mask);
  EXPECT_EQ(FormatIpv4(network), "192.168.0.0");
}

// Only the first IPAddress and its first NetworkAddress count, giving 10.9 with two parts.
TEST_F(StoredNetworkFile, FirstElementOfEachNameCounts) {
  Write("<?xml version=\"1.0\"?><!-- settings --><Settings><Other/><IPAddress>"
        "<NetworkAddress>10.9</NetworkAddress><NetworkAddress>10.8.7</NetworkAddress>"
        "</IPAddress><IPAddress><NetworkAddress>1</NetworkAddress></IPAddress></Settings>");
  uint32_t network = 0;
  uint32_t mask = 0;
  ASSERT_TRUE(ReadStoredNetwork(path_, &network, &mask));
  EXPECT_EQ(FormatIpv4(network), "10.9.0.0");
  EXPECT_EQ(FormatIpv4(mask), "255.255.0.0");
}

TEST_F(StoredNetworkFile, WriteRoundTripKeepsTheRestOfTheFile) {
  struct Case {
    const char* network;
    const char* mask;
    const char* text;
  };
  const Case cases[] = {
      {"10.1.0.37", "255.255.255.0", "10.1.0"},
      {"172.16.9.9", "255.255.0.0", "172.16"},
      {"10.2.3.4", "255.0.0.0", "10"},
      {"192.168.1.2", "255.255.255.255", "192.168.1.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Inside the root the layout stays as it was (between top-level nodes
    // the XML reader keeps none).
    const std::string before = "<?xml version=\"1.0\"?><!-- network setup --><Settings>\n"
                               "  <Window x=\"3\"/>\n  <IPAddress>\n    <NetworkAddress>192.168.0"
                               "</NetworkAddress>\n  </IPAddress>\n</Settings>";
    Write(before);
    ASSERT_TRUE(WriteStoredNetwork(path_, *ParseIpv4(c.network), *ParseIpv4(c.mask)));
    std::string expected = before;
    // The 9 is the length of "192.168.0".
    expected.replace(expected.find("192.168.0"), 9, c.text);
    EXPECT_EQ(Read(), expected);

    uint32_t network = 0;
    uint32_t mask = 0;
    ASSERT_TRUE(ReadStoredNetwork(path_, &network, &mask));
    EXPECT_EQ(network, *ParseIpv4(c.network) & *ParseIpv4(c.mask));
    EXPECT_EQ(mask, *ParseIpv4(c.mask));
  }
}

// With no file, the write fails and creates nothing; with an incomplete or unparsable file, the
// bytes stay exactly as written.
TEST_F(StoredNetworkFile, WriteNeverCreatesTheFileOrItsElements) {
  EXPECT_FALSE(WriteStoredNetwork(path_, *ParseIpv4("10.0.0.0"), *ParseIpv4("255.0.0.0")));
  EXPECT_FALSE(std::filesystem::exists(path_));

  const std::string incomplete = "<Settings><IPAddress/></Settings>";
  Write(incomplete);
  EXPECT_FALSE(WriteStoredNetwork(path_, *ParseIpv4("10.0.0.0"), *ParseIpv4("255.0.0.0")));
  EXPECT_EQ(Read(), incomplete);

  const std::string damaged = "<Settings><IPAddress><NetworkAddress>10.1";
  Write(damaged);
  EXPECT_FALSE(WriteStoredNetwork(path_, *ParseIpv4("10.0.0.0"), *ParseIpv4("255.0.0.0")));
  EXPECT_EQ(Read(), damaged);
}

TEST(SettingsPath, BesideTheProgram) {
  // The settings path is the program's folder joined with "Settings.xml", and an empty program
  // path gives nothing.
  EXPECT_EQ(GetSettingsPath("/opt/velmira/bin/wistra"), "/opt/velmira/bin/Settings.xml");
  EXPECT_FALSE(GetSettingsPath(""));
}

}  // namespace
}  // namespace wistra
