// The address dialogs' "&Change" with typed values: what closes the dialog,
// what keeps it open with which message, and what the procedure then reads.

#include "netsetup/address_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "netsetup/ip_address_edit.h"
#include "platform/widget_testing.h"
#include "platform/ipv4.h"

namespace wistra {
namespace {

TEST(SimpleAddressDialog, ChangeChecksTheHostOctetAndTheNetwork) {
  TestWidgetApplication();
  struct Case {
    const char* mask;
    const char* typed;
    bool accepted;
    const char* message;
    const char* address;  // newIp afterwards
  };
  const Case cases[] = {
      {"255.255.255.0", "1", true, "", "192.168.0.1"},
      {"255.255.255.0", "254", true, "", "192.168.0.254"},
      {"255.255.255.0", "0", false, "A value of IP address is invalid.", "192.168.0.37"},
      {"255.255.255.0", "255", false, "A value of IP address is invalid.", "192.168.0.37"},
      {"255.255.255.0", "", false, "A value of IP address is invalid.", "192.168.0.37"},
      // A /32 stored network refuses every host octet but its own 0.
      {"255.255.255.255", "5", false, "IP-Address must be '192.168.0.0'", "192.168.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " " + c.typed);
    CAddrSetDlg dialog(true);
    QString shown;
    dialog.SetMessageHook([&](const QString& text) { shown = text; });
    dialog.SetStoredNetwork(*ParseIpv4("192.168.0.0"), *ParseIpv4(c.mask));
    dialog.SetCurrentAddress(*ParseIpv4("10.1.2.37"), "000A35010203");
    dialog.FillControls();
    dialog.hostOctet()->setText(c.typed);
    dialog.OnChange();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(shown.toStdString(), c.message);
    EXPECT_EQ(FormatIpv4(dialog.model().newIp), c.address);
  }
}

// Parity 3 matches no entry and shows "None". Picking index 1 selects "Even", which the dialog
// returns as kParityEven, while the untouched baud and bits come back as given.
TEST(SimpleAddressDialog, SerialListsShowAndReturnTheDeviceSettings) {
  TestWidgetApplication();
  CAddrSetDlg dialog(true);
  dialog.SetCurrentAddress(*ParseIpv4("192.168.0.5"), "000A35010203");
  dialog.FillControls();
  // Without settings from the device the lists stay disabled on the
  // defaults, and the procedure sends none.
  EXPECT_FALSE(dialog.baudList()->isEnabled());
  EXPECT_EQ(dialog.baudList()->currentText(), "38400");
  SerialSettings serial;
  EXPECT_FALSE(dialog.GetSerial(&serial));

  dialog.SetSerial({9600, 7, 3});
  dialog.FillControls();
  EXPECT_TRUE(dialog.baudList()->isEnabled());
  EXPECT_EQ(dialog.baudList()->currentText(), "9600");
  EXPECT_EQ(dialog.bitsList()->currentText(), "7");
  EXPECT_EQ(dialog.parityList()->currentText(), "None");
  dialog.parityList()->setCurrentIndex(1);
  dialog.OnChange();
  ASSERT_TRUE(dialog.GetSerial(&serial));
  EXPECT_EQ(serial.baud, 9600u);
  EXPECT_EQ(serial.bits, 7u);
  EXPECT_EQ(serial.parity, kParityEven);
}

TEST(SimpleAddressDialog, SettingNotInTheListGoesBackUnchanged) {
  TestWidgetApplication();
  CAddrSetDlg dialog(true);
  dialog.SetCurrentAddress(*ParseIpv4("192.168.0.5"), "000A35010203");
  dialog.SetSerial({115200, 8, kParityOdd});
  dialog.FillControls();
  // 115200 begins no baud entry, so the list has no selection, and ReadList keeps the device's
  // text for GetSerial.
  EXPECT_EQ(dialog.baudList()->currentIndex(), -1);
  dialog.OnChange();
  SerialSettings serial;
  ASSERT_TRUE(dialog.GetSerial(&serial));
  EXPECT_EQ(serial.baud, 115200u);
  EXPECT_EQ(serial.parity, kParityOdd);
}

// The new MAC's prefix is the current AABBCC, and the typed tail comes back exactly as typed, case
// included. A loopback address shows its message, while a bad MAC octet keeps the dialog open
// without one. Only accepted cases read the address back.
TEST(AdvancedAddressDialog, ChangeChecksLoopbackAndMacOctets) {
  TestWidgetApplication();
  struct Case {
    const char* address;
    const char* mac[3];
    bool accepted;
    const char* message;
    const char* newMac;
  };
  const Case cases[] = {
      {"128.0.0.1", {"ab", "CD", "09"}, true, "", "AABBCCabCD09"},
      {"127.0.0.1", {"ab", "CD", "09"}, false, "Loopback address(127.x.x.x) is not accepted", ""},
      {"10.0.0.1", {"0g", "CD", "09"}, false, "", ""},
      {"10.0.0.1", {"ab", "1", "09"}, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    CAdvAddrSetDlg dialog;
    QString shown;
    dialog.SetMessageHook([&](const QString& text) { shown = text; });
    dialog.SetStoredNetwork(*ParseIpv4("192.168.0.0"), *ParseIpv4("255.255.255.0"));
    dialog.SetCurrentAddress(*ParseIpv4("10.1.2.37"), "AABBCC010203");
    dialog.FillControls();
    dialog.newAddress()->SetAddress(*ParseIpv4(c.address));
    // Boxes 3 to 5 are the editable tail of the new MAC.
    for (int i = 0; i < 3; ++i) dialog.newMacOctet(3 + i)->setText(c.mac[i]);
    dialog.OnChange();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(shown.toStdString(), c.message);
    if (!c.accepted) continue;
    uint32_t address = 0;
    std::string mac;
    dialog.GetNewAddress(&address, &mac);
    EXPECT_EQ(FormatIpv4(address), c.address);
    EXPECT_EQ(mac, c.newMac);
  }
}

}  // namespace
}  // namespace wistra
