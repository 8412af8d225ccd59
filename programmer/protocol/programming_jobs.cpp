/*
 * Chooses, for each device family, how to fill the job record and which job function to run, and
 * dispatches the reboot the same way. Qex and Harva share ProgramCommandDevice, which gets a
 * family constant. Mirel uses the KV-41 job and Wrendal the KV-13 job. Each job function is a
 * lambda that holds its own copy of the access.
 */
#include "programmer/protocol/programming_jobs.h"

#include "programmer/protocol/command_programming.h"
#include "programmer/protocol/kv13_programming.h"
#include "programmer/protocol/kv41_programming.h"

bool PrepareProgrammingJob(const DeviceAccess& access, DeviceFamily family,
                           const std::string& address, uint32_t unitId, IFirmwareInfo* firmware,
                           JobRecord* job, JobFunction* function) {
  std::string path;
  // A missing firmware or a firmware without a path fails here, before the job is touched.
  if (!firmware || !firmware->GetPath(&path)) return false;
  // The job function keeps its own copy of the access: the dialog's worker
  // may outlive the caller's.
  switch (family) {
    case DeviceFamily::Qex:
      FillCommandJob(access, address, path, job);
      *function = [access](JobRecord& j, ProgressNotify& n) {
        return ProgramCommandDevice(kQexCommandFamily, access, j, n);
      };
      return true;
    case DeviceFamily::Harva:
      FillCommandJob(access, address, path, job);
      *function = [access](JobRecord& j, ProgressNotify& n) {
        return ProgramCommandDevice(kHarvaCommandFamily, access, j, n);
      };
      return true;
    case DeviceFamily::Mirel:
      FillKv41Job(access, address, path, job);
      *function = [access](JobRecord& j, ProgressNotify& n) { return ProgramKv41Unit(access, j, n); };
      return true;
    case DeviceFamily::Wrendal:
      // FillKv13Job refuses unit ID 0 and leaves the job unfilled, so no function is handed out.
      if (!FillKv13Job(access, address, unitId, path, job)) return false;
      *function = [access](JobRecord& j, ProgressNotify& n) { return ProgramKv13Unit(access, j, n); };
      return true;
    // DeviceFamily::None has no job and falls through to the false below.
    case DeviceFamily::None:
      break;
  }
  return false;
}

int32_t RebootDevice(const DeviceAccess& access, DeviceFamily family, const std::string& address) {
  switch (family) {
    case DeviceFamily::Qex:
      return RebootQex(access, address);
    case DeviceFamily::Harva:
      return RebootHarva(access, address);
    case DeviceFamily::Mirel:
      return RebootKv41(access, address);
    case DeviceFamily::Wrendal:
      // A KV-13 reboot sends nothing and always succeeds, so the address is the only argument
      // passed.
      return RebootKv13(address);
    case DeviceFamily::None:
      break;
  }
  // Only DeviceFamily::None reaches this line.
  return kJobFailed;
}
