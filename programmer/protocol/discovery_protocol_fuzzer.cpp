// Discovery reply datagrams as Pennock reads them.

#include <cstdint>
#include <span>

#include "programmer/protocol/discovery_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (auto reply = ParseDiscoveryReply(std::span<const uint8_t>(data, size))) {
    (void)reply->AddressText();
  }
  return 0;
}
