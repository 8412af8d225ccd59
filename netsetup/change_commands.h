#pragma once
// The texts Wistra sends to change a device's settings, and the readers of
// the devices' answers. On the command port (Qex processors and Harva
// devices) every command is framed 0x02, text, 0x03, without checksum; the
// loader port of KV-41 units takes its commands unframed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wistra {

inline constexpr uint16_t CommandPort = 9009;
inline constexpr uint16_t LoaderPort = 9802;

// Devices report their serial settings only from this firmware version on.
inline constexpr uint32_t kFirstVersionWithSerialQuery = 3788;

// Parity as the change procedure and the dialogs carry it.
enum Parity : int32_t { kParityNone = 0, kParityEven = 1, kParityOdd = 2 };

struct SerialSettings {
  uint32_t baud = 0;
  uint32_t bits = 0;
  int32_t parity = kParityNone;
};

// Command port.
std::string VersionCommand();     // 0x02 "V" 0x03
std::string ReadSerialCommand();  // 0x02 "GSer" 0x03
std::string SetAddressCommand(uint32_t address);  // 0x02 "n%08X" 0x03
// 0x02 "N<mac>%08X" 0x03; nothing unless `mac` is 12 hexadecimal digits.
std::optional<std::string> SetMacAndAddressCommand(std::string_view mac, uint32_t address);
// 0x02 "SSer<baud>,<bits>,<E|O|N>" 0x03.
std::string SetSerialCommand(const SerialSettings& serial);
std::string RebootCommand();  // 0x02 "reboot" 0x03

// Loader port.
inline constexpr std::string_view LoaderOpenCommand = "AC";
inline constexpr std::string_view EnterLoaderCommand = "P";
inline constexpr std::string_view BootCommand = "B00000000";
inline constexpr std::string_view LoaderSuccess = "SUCCESSFUL";
inline constexpr size_t kLoaderGreetingSize = 6;
// "N<mac>%08X"; nothing unless `mac` is 12 hexadecimal digits.
std::optional<std::string> LoaderSetMacAndAddressCommand(std::string_view mac, uint32_t address);

// The decimal number a version line starts with (blanks and a sign allowed
// before it, 0 without digits; saturating).
int32_t ReadVersionNumber(std::span<const uint8_t> line);
// Compared as unsigned, so a negative answer counts as a new firmware.
bool ReportsSerialSettings(int32_t version);

// 0x02 "GOK<baud>,<bits>,<parity letter>" ... 0x03: 'E' even, 'O' odd, any
// other letter none. Nothing unless the frame is whole and all three fields
// read: half-read settings would be sent back to the device.
std::optional<SerialSettings> ReadSerialReply(std::span<const uint8_t> reply);

// A command port acknowledgement: exactly five bytes, 0x02 and the two
// letters `head` ("nO", "NO", "SO") first.
bool IsAcknowledged(std::span<const uint8_t> reply, std::string_view head);

// 'E' for even, 'O' for odd, 'N' for anything else.
char ParityLetter(int32_t parity);

bool IsMacText(std::string_view mac);

}  // namespace wistra
