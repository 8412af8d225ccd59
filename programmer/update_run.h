#pragma once
// The Update of Pennock's device list, without a window: every checked row
// programmed in turn with its family's job, a status written into each row,
// the end-of-update command to the Harva devices, and, when every row
// succeeded, the offer to reboot the devices. The window around it runs each
// job in its progress dialog and asks the user.

#include <cstdint>
#include <string>

#include "programmer/device_rows.h"
#include "programmer/protocol/progress_job.h"
#include "programmer/treelist/tree_list_core.h"

inline constexpr char kSuccessfulStatus[] = "successful";
inline constexpr char kFailedStatus[] = "failed";
inline constexpr char kCancelledStatus[] = "cancelled";
inline constexpr char kSkippedStatus[] = "skipped";
inline constexpr char kRebootPrompt[] =
    "Successful!!\n\nChanges will take effect after rebooting.\nIs it OK to reboot all devices?";

class IUpdateRunHost {
 public:
  virtual ~IUpdateRunHost() = default;
  // Runs the job (in the progress dialog's worker) until it ends; its
  // result: kJobSucceeded, kJobCancelled or kJobFailed.
  virtual int32_t RunProgressJob(JobRecord& job, const JobFunction& function) = 0;
  // The question with OK and Cancel; true for OK.
  virtual bool Confirm(const std::string& text) = 0;
  virtual void SetWaitCursor(bool on) = 0;
  // The pause after the reboots, with the wait cursor still shown.
  virtual void Wait(int32_t milliseconds) = 0;
};

class UpdateRun {
 public:
  // `access` reaches the devices: its message sink must be callable from
  // the job's worker thread.
  UpdateRun(CTreeListCore& list, DeviceRows& rows, DeviceAccess access, IUpdateRunHost& host);

  // The whole Update over the list's rows.
  void Run();

  // Programs the row, when it is checked and nothing was cancelled, and
  // then its children. kJobCancelled once anything at or below it was
  // cancelled, else kJobFailed when anything failed, else kJobSucceeded.
  int32_t ProgramRow(CTreeListItem* row, bool cancelled);
  // Reboots the row, when it is checked, and its checked children; the
  // check boxes are cleared.
  void RebootRow(CTreeListItem* row);

 private:
  int32_t ProgramOne(CTreeListItem* row);

  CTreeListCore& list_;
  DeviceRows& rows_;
  DeviceAccess access_;
  IUpdateRunHost& host_;
};
