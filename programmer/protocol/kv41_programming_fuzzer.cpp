// The KV-41 loader's greetings and replies, through a whole programming
// run of a small firmware file and through the reboot.

#include <cstdint>
#include <string>
#include <string_view>

#include "programmer/protocol/fuzz_reply_socket.h"
#include "programmer/protocol/kv41_programming.h"
#include "tools/fuzzing/fuzz_support.h"

namespace {

// 64 bytes at the start of the image and the start address: one erase
// block, one write, one flash.
constexpr std::string_view kFirmware =
    "S325000200000000000000000000000000000000000000000000000000000000000000000000D8\n"
    "S325000200200000000000000000000000000000000000000000000000000000000000000000B8\n"
    "S70500020008F0\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzzing::MemoryFile firmware(
      {reinterpret_cast<const uint8_t*>(kFirmware.data()), kFirmware.size()});
  fuzzing::NullProgress progress;
  {
    fuzzing::ReplyStream replies({data, size});
    DeviceAccess access = fuzzing::ReplyAccess(&replies, [](const std::string&) {});
    JobRecord job;
    FillKv41Job(access, "192.168.0.11", firmware.path(), &job);
    ProgramKv41Unit(access, job, progress);
  }
  fuzzing::ReplyStream replies({data, size});
  DeviceAccess access = fuzzing::ReplyAccess(&replies, nullptr);
  RebootKv41(access, "192.168.0.11");
  return 0;
}
