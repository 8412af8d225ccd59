#pragma once
// Programming of Qex processors and Harva devices over their command port,
// from a firmware package file: every record of the package is staged into
// the device's RAM in chunks and then copied into flash by the device,
// which reports its progress. Also the reboot and the end-of-update command.

#include <cstdint>
#include <string>

#include "programmer/protocol/progress_job.h"

// What differs between the two families' jobs.
struct CommandDeviceFamily {
  const char* name;
  uint32_t ramBase;  // where records are staged
  // A ProgressReply value v stands for v - (destination + progressBase)
  // bytes of the record programmed (modulo 2^32).
  uint32_t progressBase;
  const char* cannotLoadMessage;
  const char* programmingText;
};

extern const CommandDeviceFamily kQexCommandFamily;
extern const CommandDeviceFamily kHarvaCommandFamily;

// The job function: job.host and job.port name the device, job.path the
// package. kJobSucceeded once every record is programmed; kJobCancelled
// when the job was aborted; kJobFailed otherwise, with job.failure saying
// why. A failed or cancelled job leaves the device with what was
// programmed up to then.
int32_t ProgramCommandDevice(const CommandDeviceFamily& family, const DeviceAccess& access,
                             JobRecord& job, ProgressNotify& notify);

// The job record for programming the device at `address` from `path`.
void FillCommandJob(const DeviceAccess& access, const std::string& address,
                    const std::string& path, JobRecord* job);

// RebootCommand to the device's command port; 1, or -1 when the device
// cannot be reached or the command not sent.
int32_t RebootQex(const DeviceAccess& access, const std::string& address);
int32_t RebootHarva(const DeviceAccess& access, const std::string& address);
// DoneCommand, which a Harva device gets at the end of every update run.
int32_t SendDoneCommand(const DeviceAccess& access, const std::string& address);
