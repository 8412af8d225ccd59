#pragma once
// Pennock's family code of a device row; the code picks the firmware
// collection, the programming job and the reboot.

#include <cstdint>

enum class DeviceFamily : int32_t {
  None = 0,
  Qex = 1,      // Qex processor
  Mirel = 2,    // KV-41 unit
  Wrendal = 3,  // KV-13 unit, reached through a Qex processor or Harva device
  Harva = 4,    // Harva device (TZ4100K)
};
