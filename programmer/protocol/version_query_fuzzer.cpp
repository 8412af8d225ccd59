// The version query's reading of a device's records.

#include <cstdint>
#include <string>

#include "programmer/protocol/fuzz_reply_socket.h"
#include "programmer/protocol/version_query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::ReplyStream replies({data, size});
  DeviceAccess access = fuzzing::ReplyAccess(&replies, nullptr);
  (void)QueryLoadedVersion(access, "192.168.0.10");
  return 0;
}
