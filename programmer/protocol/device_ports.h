#pragma once
// The TCP ports of the devices.

#include <cstdint>

// Qex processors and Harva devices: the device command protocol.
inline constexpr uint16_t CommandPort = 9009;
// KV-41 units: the loader protocol.
inline constexpr uint16_t LoaderPort = 9802;
