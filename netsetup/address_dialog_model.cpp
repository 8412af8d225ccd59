/*
 * Holds the address dialogs' state as plain values, apart from any widgets. AddressDialogModel
 * keeps the device's current address and MAC and the proposed new ones; each time the stored
 * network or the current address is set, it puts the network part of the proposal back into the
 * stored network. SerialSettingsModel turns serial settings into the dialog's texts and reads them
 * back. NewNetworkModel builds a new address from typed octets, taking only the octets the mask
 * fully covers. ReadDialogNumber, used by all three, returns 0 for text it cannot read.
 */
#include "netsetup/address_dialog_model.h"

#include <cstdio>

namespace wistra {

namespace {

uint32_t Octet(uint32_t address, int index) { return (address >> (24 - 8 * index)) & 0xFFu; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void AddressDialogModel::SetStoredNetwork(uint32_t network, uint32_t mask) {
  storedNetwork = network;
  storedMask = mask;
  MoveIntoStoredNetwork();
}

void AddressDialogModel::SetCurrentAddress(uint32_t address, std::string_view mac) {
  // Only a 12-character MAC without separators is taken. Any other length leaves both the address
  // and the MAC as they were.
  if (mac.size() != 12) return;
  currentIp = newIp = address;
  for (size_t i = 0; i < 6; ++i) currentMac[i] = newMac[i] = std::string(mac.substr(2 * i, 2));
  // The maker's prefix is taken from the device itself: a prefix of our own
  // would rewrite the first three octets of a device that carries another.
  for (size_t i = 0; i < 3; ++i) {
    for (char& c : newMac[i]) c = Upper(c);
  }
  MoveIntoStoredNetwork();
}

void AddressDialogModel::GetNewAddress(uint32_t* address, std::string* mac) const {
  *address = newIp;
  mac->clear();
  for (const std::string& octet : newMac) mac->append(octet);
}

void AddressDialogModel::MoveIntoStoredNetwork() {
  newIp = (storedNetwork & storedMask) | (newIp & ~storedMask);
}

bool AddressDialogModel::IsInStoredNetwork() const {
  return (newIp & storedMask) == (storedNetwork & storedMask);
}

std::string AddressDialogModel::ExpectedAddressText() const {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text.push_back('.');
    if (Octet(storedMask, i) == 0xFFu) {
      text.append(std::to_string(Octet(storedNetwork, i)));
    } else {
      text.append("xxx");
    }
  }
  return text;
}

std::string AddressDialogModel::OutsideNetworkMessage() const {
  return "IP-Address must be '" + ExpectedAddressText() + "'";
}

std::string AddressDialogModel::CurrentAddressText() const {
  char text[32];
  // The longest text, "255 . 255 . 255 . 255", is 21 characters, well inside the buffer.
  std::snprintf(text, sizeof text, "%u . %u . %u . %u", Octet(currentIp, 0), Octet(currentIp, 1),
                Octet(currentIp, 2), Octet(currentIp, 3));
  return text;
}

std::string AddressDialogModel::CurrentMacText() const {
  std::string text;
  for (size_t i = 0; i < currentMac.size(); ++i) {
    if (i > 0) text.append(" - ");
    text.append(currentMac[i]);
  }
  return text;
}

std::string AddressDialogModel::NewNetworkPartText() const {
  char text[24];
  std::snprintf(text, sizeof text, "%u.%u.%u.", Octet(newIp, 0), Octet(newIp, 1), Octet(newIp, 2));
  return text;
}

std::string AddressDialogModel::NewHostOctetText() const { return std::to_string(Octet(newIp, 3)); }

bool AddressDialogModel::SetNewHostOctet(std::string_view text) {
  uint32_t value = ReadDialogNumber(text);
  // 0 and 255 are refused. Unreadable text also reads as 0, so it is refused too, and newIp is
  // then left unchanged.
  if (value < 1 || value > 254) return false;
  newIp = (newIp & 0xFFFFFF00u) | value;
  return true;
}

void SerialSettingsModel::SetSerial(const SerialSettings& serial) {
  baudText = std::to_string(serial.baud);
  bitsText = std::to_string(serial.bits);
  // Any parity other than even or odd is shown as "None".
  parityText = serial.parity == kParityEven ? "Even" : serial.parity == kParityOdd ? "Odd" : "None";
  hasSerial = true;
}

bool SerialSettingsModel::GetSerial(SerialSettings* serial) const {
  if (!hasSerial) return false;
  serial->baud = ReadDialogNumber(baudText);
  serial->bits = ReadDialogNumber(bitsText);
  // Only the first letter decides the parity. Empty text or any other letter means none.
  if (!parityText.empty() && parityText.front() == 'E') {
    serial->parity = kParityEven;
  } else if (!parityText.empty() && parityText.front() == 'O') {
    serial->parity = kParityOdd;
  } else {
    serial->parity = kParityNone;
  }
  return true;
}

bool NewNetworkModel::IsNetworkOctet(int index) const { return Octet(mask, index) == 0xFFu; }

uint32_t NewNetworkModel::StoredOctet(int index) const {
  // Octets the mask does not fully cover show as 0.
  return IsNetworkOctet(index) ? Octet(deviceAddress, index) : 0;
}

uint32_t NewNetworkModel::NewOctet(int index) const {
  return IsNetworkOctet(index) ? Octet(newAddress, index) : 0;
}

bool NewNetworkModel::SetTypedOctets(const std::array<std::string, 4>& typed) {
  uint32_t address = 0;
  for (int i = 0; i < 4; ++i) {
    // Octets outside the mask are kept from the current newAddress; only the typed network octets
    // are read.
    uint32_t value = IsNetworkOctet(i) ? ReadDialogNumber(typed[static_cast<size_t>(i)])
                                       : Octet(newAddress, i);
    // Above 255 the excess would run into the neighbouring octet.
    if (value > 255) return false;
    // An address starting with 127 is refused. On any refusal newAddress stays as it was.
    if (i == 0 && value == 127) return false;
    address = (address << 8) | value;
  }
  newAddress = address;
  return true;
}

int32_t FindEntryWithPrefix(std::span<const std::string_view> entries, std::string_view text) {
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string_view entry = entries[i];
    if (entry.size() < text.size()) continue;
    bool match = true;
    // The prefix comparison ignores case. Empty text matches the first entry, and -1 means no
    // entry matched.
    for (size_t k = 0; k < text.size() && match; ++k) match = Upper(entry[k]) == Upper(text[k]);
    if (match) return static_cast<int32_t>(i);
  }
  return -1;
}

uint32_t ReadDialogNumber(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return 0;
  // Blanks are trimmed at both ends, but a blank inside the text, any other non-digit, empty text
  // or a value above UINT32_MAX all give 0.
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(value);
}

bool IsLoopbackAddress(uint32_t address) { return (address >> 24) == 127u; }

bool IsMacOctetText(std::string_view text) {
  // Exactly two hex digits, in either case.
  if (text.size() != 2) return false;
  for (char c : text) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!hex) return false;
  }
  return true;
}

}  // namespace wistra
