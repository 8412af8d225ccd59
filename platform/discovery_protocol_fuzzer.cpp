// Discovery reply datagrams with every tag read, as Pennock reads them.

#include <cstdint>
#include <span>

#include "platform/discovery_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (auto reply = ParseDiscoveryReply(std::span<const uint8_t>(data, size))) {
    (void)reply->AddressText();
  }
  return 0;
}
