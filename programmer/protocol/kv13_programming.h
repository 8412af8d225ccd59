#pragma once
// Programming of KV-13 units, which hang off a Qex processor or a Harva
// device: the whole firmware text goes in one AttachedUnitFirmwareCommand to
// the command port of the device the unit is attached to, which passes it on
// and answers once.

#include <cstdint>
#include <string>

#include "programmer/protocol/progress_job.h"

// The job function: job.host and job.port name the parent device, job.unit
// the unit number, job.path the firmware file. Results as for the other
// programming jobs.
int32_t ProgramKv13Unit(const DeviceAccess& access, JobRecord& job, ProgressNotify& notify);

// The job record for the unit with `unitId` (its row's ID, from 1) under
// the device at `parentAddress`; false, record untouched, for ID 0, which
// has no unit number.
bool FillKv13Job(const DeviceAccess& access, const std::string& parentAddress, uint32_t unitId,
                 const std::string& path, JobRecord* job);

// A KV-13 unit needs no reboot command: 1.
int32_t RebootKv13(const std::string& address);
