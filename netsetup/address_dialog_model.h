#pragma once
// What the address dialogs hold and check, apart from their windows: the
// current and new address and MAC octets, the stored network the simple
// dialogs keep the new address in, and the serial-port texts of the Qex
// dialog. The dialogs put these values into their controls and read them
// back; every rule about which values are accepted lives here.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "netsetup/change_commands.h"

namespace wistra {

inline constexpr uint32_t kDefaultStoredNetwork = 0xC0A80000u;  // 192.168.0.0
inline constexpr uint32_t kDefaultStoredMask = 0xFFFFFF00u;     // 255.255.255.0

inline constexpr char kInvalidHostOctetMessage[] = "A value of IP address is invalid.";
inline constexpr char kLoopbackRefusedMessage[] = "Loopback address(127.x.x.x) is not accepted";

class AddressDialogModel {
 public:
  // Stores both and moves the new address into the network.
  void SetStoredNetwork(uint32_t network, uint32_t mask);
  // Ignored entirely unless `mac` has exactly 12 characters. The new address
  // starts as the current one moved into the stored network; the new MAC as
  // the current one, its first three octets (the maker's prefix, which the
  // device's own address carries) in upper case.
  void SetCurrentAddress(uint32_t address, std::string_view mac);
  // The new address and the six new MAC octets joined.
  void GetNewAddress(uint32_t* address, std::string* mac) const;

  // newIp = (storedNetwork AND mask) OR (newIp AND NOT mask).
  void MoveIntoStoredNetwork();
  bool IsInStoredNetwork() const;
  // The stored network's octets where the mask byte is 255, "xxx" elsewhere:
  // "192.168.0.xxx".
  std::string ExpectedAddressText() const;
  // "IP-Address must be '<expected>'".
  std::string OutsideNetworkMessage() const;

  // Control texts of the simple dialogs.
  std::string CurrentAddressText() const;  // "a . b . c . d"
  std::string CurrentMacText() const;      // "XX - XX - ... - XX"
  std::string NewNetworkPartText() const;  // "a.b.c."
  std::string NewHostOctetText() const;    // "d"
  // The host octet as typed: read as an unsigned decimal number (what is not
  // a number reads as 0); nothing unless it is 1 to 254. On success the new
  // address takes it as its last octet.
  bool SetNewHostOctet(std::string_view text);

  uint32_t currentIp = 0;
  std::array<std::string, 6> currentMac;
  uint32_t newIp = 0;
  std::array<std::string, 6> newMac;
  uint32_t storedNetwork = kDefaultStoredNetwork;
  uint32_t storedMask = kDefaultStoredMask;
};

// The serial-port group of the Qex dialog: three drop-down lists whose texts
// are kept as the dialog shows them.
class SerialSettingsModel {
 public:
  static constexpr std::array<std::string_view, 6> kBaudEntries = {"57600", "38400", "19200",
                                                                   "9600",  "4800",  "2400"};
  // The KV-41 form has no 57600 (its lists are hidden anyway).
  static constexpr std::array<std::string_view, 5> kBaudEntriesWithoutSerial = {
      "38400", "19200", "9600", "4800", "2400"};
  static constexpr std::array<std::string_view, 2> kBitsEntries = {"8", "7"};
  static constexpr std::array<std::string_view, 3> kParityEntries = {"None", "Even", "Odd"};

  void SetSerial(const SerialSettings& serial);
  // Whether settings were given with SetSerial; the values are those the
  // texts hold now.
  bool GetSerial(SerialSettings* serial) const;

  bool hasSerial = false;
  std::string baudText = "38400";
  std::string bitsText = "8";
  std::string parityText = "None";
};

// Dialog 132, "Network address": the network octets of the new address,
// edited where the stored mask's byte is 255.
class NewNetworkModel {
 public:
  bool IsNetworkOctet(int index) const;
  // Octet `index` of the device's address, or 0 outside the network part.
  uint32_t StoredOctet(int index) const;
  // Octet `index` of the new address, or 0 outside the network part.
  uint32_t NewOctet(int index) const;
  // Takes the typed network octets (each read as ReadDialogNumber does; the
  // host octets keep their values). False, and nothing taken, when the first
  // octet is 127 or a typed octet is above 255.
  bool SetTypedOctets(const std::array<std::string, 4>& typed);

  uint32_t deviceAddress = 0;
  uint32_t newAddress = 0;
  uint32_t mask = 0;
};

// The first entry that begins with `text`, case ignored; -1 when none does.
int32_t FindEntryWithPrefix(std::span<const std::string_view> entries, std::string_view text);

// An unsigned decimal number as the dialogs read one: digits with blanks
// around them; anything else, and a number too large for 32 bits, reads as 0.
uint32_t ReadDialogNumber(std::string_view text);

// The advanced dialog's checks.
bool IsLoopbackAddress(uint32_t address);
// Exactly two characters, each 0-9, A-F or a-f.
bool IsMacOctetText(std::string_view text);

}  // namespace wistra
