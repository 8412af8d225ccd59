#pragma once
// One run of a job function (or of a reboot or a version query): its
// connection to the device, registered with the job record so that an abort
// reaches it, and the one way a run ends early. Every step returns false
// when the run must end; Result() then says how.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "programmer/protocol/progress_job.h"

class JobRun {
 public:
  JobRun(const DeviceAccess& access, JobRecord& job);
  ~JobRun();
  JobRun(const JobRun&) = delete;
  JobRun& operator=(const JobRun&) = delete;

  // A new connection to the job's host (any previous one is closed first).
  bool Connect(uint16_t port);
  // Unregisters the connection from the record, then shuts it down and closes it.
  void Disconnect();
  bool Send(std::string_view bytes, const char* what);
  // Exactly buffer.size() bytes, within timeoutMs in all.
  bool ReceiveAll(std::span<uint8_t> buffer, int32_t timeoutMs, const char* what);
  // One receive of at least one byte.
  bool ReceiveSome(std::span<uint8_t> buffer, int32_t timeoutMs, size_t* received,
                   const char* what);
  // False when the job was aborted during the pause or before it.
  bool Pause(int32_t milliseconds);

  bool Aborted() const { return job_.AbortRequested(); }
  // The run ends because the user asked for it.
  int32_t Cancelled();
  // The run ends in failure, unless the user aborted it, which is what made
  // the step fail then.
  int32_t Fail(const std::string& reason);
  int32_t Result() const { return result_; }

  const DeviceAccess& access() const { return access_; }
  JobRecord& job() { return job_; }

 private:
  bool StreamFailed(StreamStatus status, const char* what);

  const DeviceAccess& access_;
  JobRecord& job_;
  std::unique_ptr<IStreamSocket> socket_;
  int32_t result_ = kJobFailed;
};

// Bytes as the text of a failure: printable characters kept, others as
// \xNN, at most 40 of them.
std::string Printable(std::string_view bytes);
