/*
 * Builds the command texts Wistra sends to change a device and reads the devices' answers. Command
 * port texts are wrapped by Framed. The loader's MAC-and-address text is unframed, and
 * SetMacAndAddressCommand frames it, so both ports share one MAC check. ReadVersionNumber feeds
 * ReportsSerialSettings, which decides whether ReadSerialCommand is worth sending, and a
 * ReadSerialReply result can be fed back into SetSerialCommand.
 */
#include "netsetup/change_commands.h"

#include <cstdio>
#include <cstring>

namespace wistra {

namespace {

constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;

// For example, "V" becomes the three bytes 0x02 'V' 0x03.
std::string Framed(std::string_view text) {
  std::string frame(1, kStx);
  frame.append(text);
  frame.push_back(kEtx);
  return frame;
}

// A view over the span's bytes, not a copy, so it is valid only while those bytes are.
std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits at `pos`, stopping at the first non-digit; false when there
// is none or the value does not fit 32 bits.
bool ReadUnsigned(std::string_view text, size_t* pos, uint32_t* out) {
  size_t i = *pos;
  uint64_t value = 0;
  while (i < text.size() && IsDigit(text[i])) {
    // Checking after every digit keeps value at most UINT32_MAX * 10 + 9, which 64 bits hold, so
    // "4294967296" fails at its last digit and never wraps.
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    if (value > UINT32_MAX) return false;
    ++i;
  }
  // On any failure neither `pos` nor `out` is written.
  if (i == *pos) return false;
  *out = static_cast<uint32_t>(value);
  *pos = i;
  return true;
}

}  // namespace

// Either letter case passes, and callers send the text with its case unchanged.
bool IsMacText(std::string_view mac) {
  if (mac.size() != 12) return false;
  for (char c : mac) {
    bool hex = IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!hex) return false;
  }
  return true;
}

// Any value other than even or odd, 3 for one, gives 'N'.
char ParityLetter(int32_t parity) {
  switch (parity) {
    case kParityEven:
      return 'E';
    case kParityOdd:
      return 'O';
    default:
      return 'N';
  }
}

std::string VersionCommand() { return Framed("V"); }

std::string ReadSerialCommand() { return Framed("GSer"); }

std::string SetAddressCommand(uint32_t address) {
  char text[16];
  // The zero padding fixes the length: 0x0A000001 gives "n0A000001", nine characters plus the NUL.
  std::snprintf(text, sizeof text, "n%08X", static_cast<unsigned>(address));
  return Framed(text);
}

std::optional<std::string> LoaderSetMacAndAddressCommand(std::string_view mac, uint32_t address) {
  // The MAC goes onto the wire as it stands: anything but hexadecimal digits
  // would change the command itself.
  if (!IsMacText(mac)) return std::nullopt;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(address));
  std::string text = "N";
  // For example, "000A35010203" and 0xC0A80025 give "N000A35010203C0A80025", 21 characters.
  text.append(mac).append(digits);
  return text;
}

std::optional<std::string> SetMacAndAddressCommand(std::string_view mac, uint32_t address) {
  std::optional<std::string> text = LoaderSetMacAndAddressCommand(mac, address);
  if (!text) return std::nullopt;
  return Framed(*text);
}

std::string SetSerialCommand(const SerialSettings& serial) {
  char text[48];
  // The longest text, "SSer" plus two 10-digit numbers, two commas and a letter, is 27 characters,
  // well inside 48.
  std::snprintf(text, sizeof text, "SSer%u,%u,%c", static_cast<unsigned>(serial.baud),
                static_cast<unsigned>(serial.bits), ParityLetter(serial.parity));
  return Framed(text);
}

std::string RebootCommand() { return Framed("reboot"); }

int32_t ReadVersionNumber(std::span<const uint8_t> line) {
  std::string_view text = AsText(line);
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  // The sign is consumed either way, and only '-' makes the result negative.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  while (i < text.size() && IsDigit(text[i])) {
    value = value * 10 + (text[i] - '0');
    // Reading stops at the first overflow. A negative number keeps INT32_MAX + 1, so its negation
    // is INT32_MIN. "99999999999" gives 2147483647.
    if (value > INT32_MAX) {
      value = static_cast<int64_t>(INT32_MAX) + (negative ? 1 : 0);
      break;
    }
    ++i;
  }
  // No digits after the blanks and sign leave value 0.
  return static_cast<int32_t>(negative ? -value : value);
}

bool ReportsSerialSettings(int32_t version) {
  // -5 becomes 4294967291, which is at least 3788, so this is true.
  return static_cast<uint32_t>(version) >= kFirstVersionWithSerialQuery;
}

std::optional<SerialSettings> ReadSerialReply(std::span<const uint8_t> reply) {
  std::string_view text = AsText(reply);
  if (text.size() < 2 || text.front() != kStx || text.back() != kEtx) return std::nullopt;
  text = text.substr(1, text.size() - 2);
  // A text shorter than three characters gives a shorter view, which compares unequal.
  if (text.substr(0, 3) != "GOK") return std::nullopt;
  size_t pos = 3;
  SerialSettings serial;
  if (!ReadUnsigned(text, &pos, &serial.baud)) return std::nullopt;
  if (pos >= text.size() || text[pos++] != ',') return std::nullopt;
  if (!ReadUnsigned(text, &pos, &serial.bits)) return std::nullopt;
  if (pos >= text.size() || text[pos++] != ',') return std::nullopt;
  // An empty parity field fails, as in 0x02 "GOK38400,8," 0x03.
  if (pos >= text.size()) return std::nullopt;
  // Only the first character after the second comma is read, and anything after it is ignored.
  switch (text[pos]) {
    case 'E':
      serial.parity = kParityEven;
      break;
    case 'O':
      serial.parity = kParityOdd;
      break;
    default:
      serial.parity = kParityNone;
      break;
  }
  return serial;
}

bool IsAcknowledged(std::span<const uint8_t> reply, std::string_view head) {
  // The bytes after `head` are not compared. 0x02 "nOK" 0x03 with "nO" passes.
  return reply.size() == 5 && reply[0] == static_cast<uint8_t>(kStx) &&
         AsText(reply).substr(1, head.size()) == head;
}

}  // namespace wistra
