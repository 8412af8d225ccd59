#pragma once
// The programming job and the reboot of each device family, as the update
// run picks them for a row of the device list.

#include <cstdint>
#include <string>

#include "framework/ref.h"
#include "programmer/device_family.h"
#include "programmer/firmware/firmware_interfaces.h"
#include "programmer/protocol/progress_job.h"

// Fills `job` for programming the row's device with `firmware` and hands out
// the job function that the progress dialog's worker runs; JobRecord::Abort
// is the abort function of every job. `address` is the row's address; for a
// KV-13 unit, the parent row's, with `unitId` the unit's row ID. False, and
// nothing filled, when the family has no job, the firmware has no file
// (the stand-in for "no firmware"), or a KV-13 ID is 0.
bool PrepareProgrammingJob(const DeviceAccess& access, DeviceFamily family,
                           const std::string& address, uint32_t unitId, IFirmwareInfo* firmware,
                           JobRecord* job, JobFunction* function);

// The family's reboot; a KV-13 unit's needs nothing sent. 1, or -1 when the
// device could not be told.
int32_t RebootDevice(const DeviceAccess& access, DeviceFamily family, const std::string& address);
