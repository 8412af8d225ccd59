// The devices' answers to Wistra's change commands: the version line, the
// serial settings reply and the acknowledgements.

#include <cstdint>
#include <span>

#include "netsetup/change_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> reply(data, size);
  (void)wistra::ReportsSerialSettings(wistra::ReadVersionNumber(reply));
  if (auto serial = wistra::ReadSerialReply(reply)) {
    (void)wistra::SetSerialCommand(*serial);
  }
  for (const char* head : {"nO", "NO", "SO"}) (void)wistra::IsAcknowledged(reply, head);
  return 0;
}
