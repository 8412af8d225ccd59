// Programming over the command port, outside input on both sides: the
// firmware package file read record by record, and the device's framed
// progress and done replies (Qex and Harva), or the KV-13 firmware file and
// the processor's one answer.
//
// Input: one byte choosing the job, the file as a piece led by its 16-bit
// little-endian length, then the device's bytes.

#include <cstdint>
#include <string>

#include "programmer/protocol/command_programming.h"
#include "programmer/protocol/fuzz_reply_socket.h"
#include "programmer/protocol/kv13_programming.h"
#include "tools/fuzzing/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::InputReader input(data, size);
  const uint8_t choice = input.Byte() % 3;
  fuzzing::MemoryFile file(input.Piece());
  fuzzing::ReplyStream replies(input.Rest());
  DeviceAccess access = fuzzing::ReplyAccess(&replies, [](const std::string&) {});
  fuzzing::NullProgress progress;

  JobRecord job;
  if (choice == 2) {
    FillKv13Job(access, "192.168.0.10", 3, file.path(), &job);
    ProgramKv13Unit(access, job, progress);
    return 0;
  }
  FillCommandJob(access, "192.168.0.10", file.path(), &job);
  ProgramCommandDevice(choice == 0 ? kQexCommandFamily : kHarvaCommandFamily, access, job, progress);
  return 0;
}
