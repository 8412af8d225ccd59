/*
 * Tests of the address dialog models and their free checks, each driven by a table of cases that
 * is traced per case. Filled builds an AddressDialogModel in the order a dialog receives its
 * values: the stored network first, then the device's address and MAC. That order matters because
 * SetCurrentAddress moves the new address into whatever network is stored at that moment. The
 * serial, list-lookup, advanced-check and NewNetworkModel tests set their models directly and read
 * back texts, indices or addresses.
 */
#include "netsetup/address_dialog_model.h"

#include <gtest/gtest.h>

#include "platform/ipv4.h"

namespace wistra {
namespace {

AddressDialogModel Filled(const char* network, const char* mask, const char* device,
                          const char* mac = "AABBCC010203") {
  AddressDialogModel model;
  // Every text given to Filled has to parse, because the result of ParseIpv4 is dereferenced.
  model.SetStoredNetwork(*ParseIpv4(network), *ParseIpv4(mask));
  model.SetCurrentAddress(*ParseIpv4(device), mac);
  return model;
}

TEST(AddressDialogModel, ProposesTheDeviceHostOctetInsideTheStoredNetwork) {
  struct Case {
    const char* network;
    const char* mask;
    const char* device;
    const char* proposed;
    const char* networkPart;
    const char* expected;
  };
  const Case cases[] = {
      {"192.168.0.0", "255.255.255.0", "10.1.2.37", "192.168.0.37", "192.168.0.", "192.168.0.xxx"},
      {"172.16.0.0", "255.255.0.0", "10.1.2.37", "172.16.2.37", "172.16.2.", "172.16.xxx.xxx"},
      {"10.0.0.0", "255.0.0.0", "192.168.5.6", "10.168.5.6", "10.168.5.", "10.xxx.xxx.xxx"},
      {"192.168.0.0", "255.255.255.255", "10.1.2.37", "192.168.0.0", "192.168.0.", "192.168.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    AddressDialogModel model = Filled(c.network, c.mask, c.device);
    EXPECT_EQ(FormatIpv4(model.currentIp), c.device);
    EXPECT_EQ(FormatIpv4(model.newIp), c.proposed);
    EXPECT_EQ(model.NewNetworkPartText(), c.networkPart);
    EXPECT_EQ(model.ExpectedAddressText(), c.expected);
    EXPECT_TRUE(model.IsInStoredNetwork());
  }
  AddressDialogModel model = Filled("192.168.0.0", "255.255.255.0", "10.1.2.37");
  EXPECT_EQ(model.CurrentAddressText(), "10 . 1 . 2 . 37");
  EXPECT_EQ(model.CurrentMacText(), "AA - BB - CC - 01 - 02 - 03");
  EXPECT_EQ(model.NewHostOctetText(), "37");
  EXPECT_EQ(model.OutsideNetworkMessage(), "IP-Address must be '192.168.0.xxx'");
}

TEST(AddressDialogModel, NewMacKeepsTheDevicesOwnPrefix) {
  struct Case {
    const char* current;
    const char* newMac;
  };
  const Case cases[] = {
      // The prefix comes over in upper case; the rest stays as the device
      // gave it, and the current octets are shown as they came.
      {"aabbcc0102f3", "AABBCC0102f3"},
      {"024B7E000009", "024B7E000009"},
      {"F0e1D2a0b0c0", "F0E1D2a0b0c0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    AddressDialogModel model = Filled("192.168.0.0", "255.255.255.0", "192.168.0.9", c.current);
    uint32_t address = 0;
    std::string mac;
    model.GetNewAddress(&address, &mac);
    EXPECT_EQ(FormatIpv4(address), "192.168.0.9");
    EXPECT_EQ(mac, c.newMac);
    // The current octets keep the device's case: the first is the first two characters exactly as
    // given.
    EXPECT_EQ(model.currentMac[0], std::string(c.current, 2));
  }
}

TEST(AddressDialogModel, MacTextOfAnotherLengthChangesNothing) {
  AddressDialogModel model;
  model.SetStoredNetwork(*ParseIpv4("192.168.0.0"), *ParseIpv4("255.255.255.0"));
  model.SetCurrentAddress(*ParseIpv4("10.1.2.37"), "AABBCC01020");
  EXPECT_EQ(model.currentIp, 0u);
  EXPECT_EQ(FormatIpv4(model.newIp), "192.168.0.0");
  EXPECT_EQ(model.currentMac[0], "");
  EXPECT_EQ(model.newMac[0], "");
}

TEST(AddressDialogModel, HostOctetMustBeOneTo254) {
  struct Case {
    const char* typed;
    bool accepted;
    const char* address;
  };
  const Case cases[] = {
      {"1", true, "192.168.0.1"},   {"254", true, "192.168.0.254"}, {" 77 ", true, "192.168.0.77"},
      {"0", false, "192.168.0.37"}, {"255", false, "192.168.0.37"}, {"", false, "192.168.0.37"},
      {"1x", false, "192.168.0.37"}, {"4294967297", false, "192.168.0.37"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    AddressDialogModel model = Filled("192.168.0.0", "255.255.255.0", "10.1.2.37");
    EXPECT_EQ(model.SetNewHostOctet(c.typed), c.accepted);
    EXPECT_EQ(FormatIpv4(model.newIp), c.address);
  }
  // Under a /32 stored network every host octet is refused: 0 by the range
  // check, the others by the network check.
  AddressDialogModel whole = Filled("192.168.0.0", "255.255.255.255", "10.1.2.37");
  EXPECT_FALSE(whole.SetNewHostOctet("0"));
  ASSERT_TRUE(whole.SetNewHostOctet("5"));
  EXPECT_FALSE(whole.IsInStoredNetwork());
  whole.MoveIntoStoredNetwork();
  EXPECT_EQ(FormatIpv4(whole.newIp), "192.168.0.0");
}

TEST(SerialSettingsModel, TextsRoundTrip) {
  struct Case {
    SerialSettings given;
    const char* baud;
    const char* bits;
    const char* parity;
    int32_t parityBack;
  };
  // Parity 3 is none of the list's entries, so it shows as "None" and comes back as kParityNone.
  const Case cases[] = {
      {{9600, 7, kParityEven}, "9600", "7", "Even", kParityEven},
      {{57600, 8, kParityOdd}, "57600", "8", "Odd", kParityOdd},
      {{38400, 8, 3}, "38400", "8", "None", kParityNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    SerialSettingsModel model;
    // A refused GetSerial leaves its argument as it was, which baud staying 1 shows.
    SerialSettings untouched{1, 2, 3};
    EXPECT_FALSE(model.GetSerial(&untouched));
    EXPECT_EQ(untouched.baud, 1u);
    model.SetSerial(c.given);
    EXPECT_EQ(model.baudText, c.baud);
    EXPECT_EQ(model.bitsText, c.bits);
    EXPECT_EQ(model.parityText, c.parity);
    SerialSettings back;
    ASSERT_TRUE(model.GetSerial(&back));
    EXPECT_EQ(back.baud, c.given.baud);
    EXPECT_EQ(back.bits, c.given.bits);
    EXPECT_EQ(back.parity, c.parityBack);
  }
}

// Matching is by prefix with case ignored: "even" finds "Even" at 1, "O" finds "Odd" at 2, and
// 9600 is the fourth baud rate. 115200 begins no entry, so the result is -1.
TEST(SerialSettingsModel, ListEntryIsTheFirstThatBeginsWithTheText) {
  EXPECT_EQ(FindEntryWithPrefix(SerialSettingsModel::kBaudEntries, "9600"), 3);
  EXPECT_EQ(FindEntryWithPrefix(SerialSettingsModel::kBaudEntries, "115200"), -1);
  EXPECT_EQ(FindEntryWithPrefix(SerialSettingsModel::kParityEntries, "even"), 1);
  EXPECT_EQ(FindEntryWithPrefix(SerialSettingsModel::kParityEntries, "O"), 2);
  EXPECT_EQ(FindEntryWithPrefix(SerialSettingsModel::kBitsEntries, "8"), 0);
}

TEST(AdvancedDialogChecks, LoopbackAndMacOctets) {
  EXPECT_TRUE(IsLoopbackAddress(*ParseIpv4("127.0.0.1")));
  EXPECT_FALSE(IsLoopbackAddress(*ParseIpv4("128.0.0.1")));
  for (const char* good : {"ab", "AB", "09", "fF"}) EXPECT_TRUE(IsMacOctetText(good)) << good;
  // Unlike ReadDialogNumber, a MAC octet allows no blanks, so " a" is refused.
  for (const char* bad : {"0g", "1", "", "abc", " a"}) EXPECT_FALSE(IsMacOctetText(bad)) << bad;
}

}  // namespace
}  // namespace wistra

namespace wistra {
namespace {

TEST(NewNetworkModel, EditsOnlyTheNetworkOctets) {
  NewNetworkModel model;
  model.deviceAddress = *ParseIpv4("10.1.2.37");
  model.newAddress = *ParseIpv4("192.168.0.37");
  model.mask = *ParseIpv4("255.255.0.0");
  EXPECT_EQ(model.StoredOctet(0), 10u);
  EXPECT_EQ(model.StoredOctet(2), 0u);
  EXPECT_EQ(model.NewOctet(1), 168u);
  EXPECT_EQ(model.NewOctet(3), 0u);

  struct Case {
    std::array<std::string, 4> typed;
    bool taken;
    const char* address;
  };
  // Typed host octets are ignored, so "99" leaves .0.37, and "x" reads as 0 and is taken. A first
  // octet of 127 or any typed 256 refuses the whole set, and the address stays 192.168.0.37.
  const Case cases[] = {
      {{"172", "16", "99", "99"}, true, "172.16.0.37"},
      {{"x", "16", "", ""}, true, "0.16.0.37"},
      {{"127", "0", "", ""}, false, "192.168.0.37"},
      {{"10", "256", "", ""}, false, "192.168.0.37"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    NewNetworkModel edited = model;
    EXPECT_EQ(edited.SetTypedOctets(c.typed), c.taken);
    EXPECT_EQ(FormatIpv4(edited.newAddress), c.address);
  }
}

}  // namespace
}  // namespace wistra
