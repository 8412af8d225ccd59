#pragma once
// Programming of KV-41 units through their loader: the firmware file (S-
// records) becomes a flash image, the unit is switched into its loader and
// reconnected, the blocks the image touches are erased and the image is
// written through the loader's RAM buffer in chunks. Also the reboot.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "programmer/protocol/job_run.h"
#include "programmer/protocol/progress_job.h"

// The loader's steps on a run's connection. Each returns 1 when the unit
// answered "SUCCESSFUL" (WriteLoaderRam when everything was sent), 0 when
// it answered anything else, -1 when the connection failed; the run holds
// the reason. EraseFlashBlock gives 0 without sending for a block past 15.
int32_t EraseFlashBlock(JobRun& run, uint32_t block);
// WriteLoaderRam sends the block's digits (LoaderWriteData, two a byte)
// that the caller made; FlashFromRam calls whileFlashing, if given, between
// its command and the wait for the unit's answer.
int32_t WriteLoaderRam(JobRun& run, uint32_t ramAddress, std::string_view digits);
int32_t FlashFromRam(JobRun& run, uint32_t ramAddress, uint32_t flashAddress, uint32_t count,
                     const std::function<void()>& whileFlashing = nullptr);

// The job function: job.host and job.port name the unit's loader, job.path
// the S-record file. Results as for the other programming jobs.
int32_t ProgramKv41Unit(const DeviceAccess& access, JobRecord& job, ProgressNotify& notify);

void FillKv41Job(const DeviceAccess& access, const std::string& address, const std::string& path,
                 JobRecord* job);

// Opens the loader and boots the unit; 1, or -1 when it cannot be reached,
// its greeting is not whole, or the commands cannot be sent.
int32_t RebootKv41(const DeviceAccess& access, const std::string& address);
