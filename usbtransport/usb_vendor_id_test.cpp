// Which devices the library takes for its own, with the vendor id its build
// was given. Compiled into the tests of the library as configured and into a
// build of the matching with an id set, so that both the default and a set
// id are seen; YOXTEL_EXPECTED_VENDOR_ID is the setting as it was written.
// Each build names its suite, so that the two stay apart in the test list.

#include <gtest/gtest.h>

#include "usbtransport/usb_transfer_map.h"

#ifndef YOXTEL_VENDOR_TEST_SUITE
#define YOXTEL_VENDOR_TEST_SUITE USBVendorId
#endif

namespace {

using namespace yoxtel;

TEST(YOXTEL_VENDOR_TEST_SUITE, OnlyTheConfiguredVendorAndOurProductAreOurs) {
  constexpr uint16_t configured = YOXTEL_EXPECTED_VENDOR_ID;
  EXPECT_EQ(kVendorId, configured);
  if (configured == 0) {
    // Not known: nothing is ours, whatever a device reports.
    for (uint16_t vendor : {0x0000, 0x0001, 0xFFFF}) {
      SCOPED_TRACE(vendor);
      EXPECT_FALSE(IsOurDevice(vendor, kProductId));
    }
    return;
  }
  struct Case {
    uint16_t vendor;
    uint16_t product;
    bool ours;
  };
  const Case cases[] = {
      {configured, 0xA000, true},
      {configured, 0xA001, false},
      {configured, 0x00A0, false},
      {0x0000, 0xA000, false},
      {static_cast<uint16_t>(configured + 1), 0xA000, false},
      {static_cast<uint16_t>(configured ^ 0xFFFF), 0xA000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.vendor << ":" << c.product);
    EXPECT_EQ(IsOurDevice(c.vendor, c.product), c.ours);
  }
}

}  // namespace
