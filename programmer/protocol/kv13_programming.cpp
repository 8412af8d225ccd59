/*
 * Programs a unit attached to a parent device by sending the whole firmware file as one command to
 * the parent's command port, then waiting for a single 4-byte answer. ProgramKv13Unit reads the
 * file, wraps it with AttachedUnitFirmwareCommand, sends it, and compares the reply with the
 * success answer. FillKv13Job must fill the record first; it turns the row ID into the unit
 * number. The reboot sends nothing.
 */
#include "programmer/protocol/kv13_programming.h"

#include <array>
#include <fstream>
#include <iterator>

#include "programmer/protocol/command_frame.h"
#include "programmer/protocol/job_run.h"

namespace {

constexpr const char* kCannotLoad = "Cannot load firmware file for KV-13.";
// The explicit length of 4 keeps all four bytes of the success answer, which are exactly as many
// as the reply buffer below holds.
constexpr std::string_view kUnitProgrammed{"\x02OK\x03", 4};

}  // namespace

int32_t ProgramKv13Unit(const DeviceAccess& access, JobRecord& job, ProgressNotify& notify) {
  JobRun run(access, job);
  if (!run.Connect(job.port)) return run.Result();
  notify.SetPos(0);
  notify.SetRange(100);
  notify.SetText("Loading firmware...");

  std::ifstream in(job.path, std::ios::binary);
  if (!in) {
    if (access.messages) access.messages(kCannotLoad);
    return run.Fail(std::string(kCannotLoad) + " (" + job.path + ")");
  }
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    if (access.messages) access.messages(kCannotLoad);
    return run.Fail(std::string(kCannotLoad) + " (" + job.path + ")");
  }
  notify.SetPos(10);
  notify.SetText("Converting data format...");
  if (run.Aborted()) return run.Cancelled();

  // job.unit comes from FillKv13Job, so row ID 3 arrives here as unit 2.
  const std::string message = AttachedUnitFirmwareCommand(job.unit, file);
  notify.SetPos(20);
  notify.SetText("Writing firmware...");
  if (!run.Send(message, "sending the firmware")) return run.Result();
  notify.SetPos(50);
  if (run.Aborted()) return run.Cancelled();

  std::array<uint8_t, 4> reply{};
  // Exactly four bytes are read. The long timeout (600000 ms by default) covers the parent
  // programming the unit before it answers.
  if (!run.ReceiveAll(reply, access.timings.attachedUnitReplyMs, "waiting for the unit's programming")) {
    return run.Result();
  }
  // The unit has been dealt with by now: an abort only cuts the pause short.
  job.Pause(access.timings.attachedUnitPauseMs);
  std::string_view text(reinterpret_cast<const char*>(reply.data()), reply.size());
  // Any other four bytes fail the job, and the reply is quoted in printable form.
  if (text != kUnitProgrammed) {
    return run.Fail("programming the unit: the device answered '" + Printable(text) + "'");
  }
  return kJobSucceeded;
}

bool FillKv13Job(const DeviceAccess& access, const std::string& parentAddress, uint32_t unitId,
                 const std::string& path, JobRecord* job) {
  // Returning here, before the subtraction below, keeps ID 0 from wrapping to UINT32_MAX and
  // leaves the record as it was.
  if (unitId == 0) return false;
  job->host = parentAddress;
  job->port = access.commandPort;
  job->unit = unitId - 1;
  job->path = path;
  return true;
}

int32_t RebootKv13(const std::string&) { return kJobSucceeded; }
