/*
 * Checks FormatIpv4 on fixed values and ParseIpv4 on accepted and rejected texts. An octet over
 * 255, three octets, a trailing dot or space, an empty octet, a four-digit octet and an empty text
 * all give nullopt.
 */
#include "platform/ipv4.h"

#include <gtest/gtest.h>

namespace {

TEST(Ipv4, FormatsAndParsesDottedText) {
  EXPECT_EQ(FormatIpv4(Ipv4(10, 1, 255, 255)), "10.1.255.255");
  EXPECT_EQ(FormatIpv4(0), "0.0.0.0");

  struct Case {
    const char* text;
    std::optional<uint32_t> expected;
  };
  const Case cases[] = {
      {"192.168.0.7", Ipv4(192, 168, 0, 7)},
      {"255.255.255.255", 0xFFFFFFFFu},
      {"256.1.1.1", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1.2.3.4.", std::nullopt},
      {"1.2.3.4 ", std::nullopt},
      {"1..3.4", std::nullopt},
      {"0001.2.3.4", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseIpv4(c.text), c.expected);
  }
}

}  // namespace
