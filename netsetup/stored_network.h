#pragma once
// The stored network: the network address, with its mask, that Wistra
// proposes new device addresses in. It lives in "Settings.xml" beside the
// program as the text of Settings/IPAddress/NetworkAddress: the network's
// leading octets, one to four of them, whose count sets the mask ("192.168.0"
// is 192.168.0.0 with mask 255.255.255.0).

#include <cstdint>
#include <optional>
#include <string>

namespace wistra {

inline constexpr char kSettingsFileName[] = "Settings.xml";

// The settings file beside the program at `modulePath`; nothing when the
// program's path is not known.
std::optional<std::string> GetSettingsPath(const std::string& modulePath);

// Reads the stored network. False, with both outputs untouched, when the
// file cannot be loaded as XML, the element path is missing, or the text has
// a part that is not a decimal number from 0 to 255.
bool ReadStoredNetwork(const std::string& path, uint32_t* network, uint32_t* mask);

// Replaces the element's text with the network's octets under the mask (the
// host octets are never written) and saves the file whole or not at all.
// Never creates the file or the elements: false without them, or when the
// file cannot be replaced.
bool WriteStoredNetwork(const std::string& path, uint32_t network, uint32_t mask);

// What the change procedure starts from: the file's network when it reads,
// else 192.168.0.0 with mask 255.255.255.0. An empty path means no file.
void LoadStoredNetwork(const std::string& path, uint32_t* network, uint32_t* mask);

}  // namespace wistra
