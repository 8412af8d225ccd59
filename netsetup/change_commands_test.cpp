/*
 * Table-driven tests of the exact command bytes, the refusal of MAC texts that are not 12
 * hexadecimal digits, version-line reading with its serial-query decision, serial reply reading
 * and acknowledgement matching. Each case runs under SCOPED_TRACE, so a failure names its input.
 */
#include "netsetup/change_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wistra {
namespace {

// Copies the characters into bytes so they can be passed as a span. Embedded NULs survive only
// when the string was built with an explicit length.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ChangeCommands, CommandPortTextsAreFramedWithoutChecksum) {
  struct Case {
    std::string built;
    std::string expected;
  };
  // The {2400, 8, 3} case shows that an unknown parity value is sent as 'N'. The last case is the
  // loader text, which has no framing bytes.
  const Case cases[] = {
      {VersionCommand(), "\x02V\x03"},
      {ReadSerialCommand(), "\x02GSer\x03"},
      {SetAddressCommand(0xC0A80025u), "\x02nC0A80025\x03"},
      {SetAddressCommand(0x0A000001u), "\x02n0A000001\x03"},
      {*SetMacAndAddressCommand("000A35010203", 0xC0A80025u), "\x02N000A35010203C0A80025\x03"},
      // The advanced dialog sends the MAC as typed, lower case included.
      {*SetMacAndAddressCommand("000A35abcdef", 0x0A010203u), "\x02N000A35abcdef0A010203\x03"},
      {SetSerialCommand({38400, 8, kParityNone}), "\x02SSer38400,8,N\x03"},
      {SetSerialCommand({9600, 7, kParityEven}), "\x02SSer9600,7,E\x03"},
      {SetSerialCommand({57600, 8, kParityOdd}), "\x02SSer57600,8,O\x03"},
      {SetSerialCommand({2400, 8, 3}), "\x02SSer2400,8,N\x03"},
      {RebootCommand(), std::string("\x02reboot\x03")},
      {*LoaderSetMacAndAddressCommand("000A35000009", 0xAC100005u), "N000A35000009AC100005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.built, c.expected);
  }
  // 0x02, the six letters of "reboot", and 0x03.
  EXPECT_EQ(RebootCommand().size(), 8u);
}

TEST(ChangeCommands, MacTextThatIsNotTwelveHexDigitsBuildsNoCommand) {
  // The literal is split after \x03 because a hex escape would otherwise swallow the digits
  // "10203". The list covers empty, 11 and 13 digits, a blank, a control byte and a non-hex
  // letter.
  for (const char* mac : {"", "000A3501020", "000A350102030", "000A35 10203", "000A35\x03" "10203",
                          "000A35G10203"}) {
    SCOPED_TRACE(mac);
    EXPECT_FALSE(SetMacAndAddressCommand(mac, 1));
    EXPECT_FALSE(LoaderSetMacAndAddressCommand(mac, 1));
  }
}

TEST(ChangeReplies, VersionLineDecidesWhetherSerialSettingsAreAsked) {
  struct Case {
    std::string line;
    int32_t version;
    bool asksSerial;
  };
  // 3787 and 3788 sit on either side of kFirstVersionWithSerialQuery. "\n" and "abc" read as 0,
  // and the 11-digit line saturates.
  const Case cases[] = {
      {"  3787\n", 3787, false},
      {"  3788\n", 3788, true},
      {"4100\n", 4100, true},
      {"\n", 0, false},
      {"abc\n", 0, false},
      // Compared unsigned: a negative number counts as a new firmware.
      {"-5\n", -5, true},
      {"99999999999\n", 2147483647, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int32_t version = ReadVersionNumber(Bytes(c.line));
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(ReportsSerialSettings(version), c.asksSerial);
  }
}

TEST(ChangeReplies, SerialSettingsReply) {
  struct Case {
    std::string reply;
    bool read;
    // The defaults let rejected cases give only the reply and false.
    uint32_t baud = 0;
    uint32_t bits = 0;
    int32_t parity = kParityNone;
  };
  // 'X' reads as no parity. The rejected replies lack ETX or STX, miss a field, carry "GNG", or
  // have a baud beyond 32 bits.
  const Case cases[] = {
      {"\x02GOK38400,8,N\x03", true, 38400, 8, kParityNone},
      {"\x02GOK9600,7,E\x03", true, 9600, 7, kParityEven},
      {"\x02GOK19200,8,O\x03", true, 19200, 8, kParityOdd},
      {"\x02GOK19200,8,X\x03", true, 19200, 8, kParityNone},
      // Not whole, or a field missing: the settings are not known.
      {"\x02GOK38400,8,N", false},
      {"GOK38400,8,N\x03", false},
      {"\x02GOK38400,8,\x03", false},
      {"\x02GOK38400,,N\x03", false},
      {"\x02GOK,8,N\x03", false},
      {"\x02GNG\x03", false},
      {"\x02GOK99999999999,8,N\x03", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    std::optional<SerialSettings> serial = ReadSerialReply(Bytes(c.reply));
    // ASSERT keeps an empty optional from being dereferenced, but a failure ends the whole test,
    // not just this case.
    ASSERT_EQ(serial.has_value(), c.read);
    if (!serial) continue;
    EXPECT_EQ(serial->baud, c.baud);
    EXPECT_EQ(serial->bits, c.bits);
    EXPECT_EQ(serial->parity, c.parity);
  }
}

TEST(ChangeReplies, AcknowledgementIsFiveBytesLedByTheCommandLetter) {
  struct Case {
    std::string reply;
    const char* head;
    bool ok;
  };
  // The rejected rows have the wrong head, "NG", four bytes, six bytes, or no leading 0x02.
  const Case cases[] = {
      {"\x02nOK\x03", "nO", true},   {"\x02NOK\x03", "NO", true},  {"\x02SOK\x03", "SO", true},
      {"\x02nOK\x03", "NO", false},  {"\x02nNG\x03", "nO", false}, {"\x02nOK", "nO", false},
      {"\x02nOK\x03\x03", "nO", false}, {"nOK\x03\x03", "nO", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(IsAcknowledged(Bytes(c.reply), c.head), c.ok);
  }
}

}  // namespace
}  // namespace wistra
