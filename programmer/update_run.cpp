/*
 * Runs the Update over the tree list of device rows. Run clears each row's status column, then
 * walks the top-level rows; ProgramRow recurses into children and calls ProgramOne for each
 * checked row. ProgramOne prepares the family's job, hands it to the host's progress dialog and
 * writes the row's status. A cancel is carried into every later row, which is then labelled
 * without being run. The reboot pass runs only after a clean run and the user's OK, and it clears
 * the check boxes it reboots.
 */
#include "programmer/update_run.h"

#include <cstdio>

#include "programmer/protocol/command_programming.h"
#include "programmer/protocol/programming_jobs.h"

namespace {

// A null row or null text both give an empty string, so no std::string is built from a null
// pointer.
std::string ItemText(const CTreeListCore& list, const CTreeListItem* row, int32_t column) {
  const char* text = row ? list.GetItemText(row, column) : nullptr;
  return text ? text : "";
}

}  // namespace

UpdateRun::UpdateRun(CTreeListCore& list, DeviceRows& rows, DeviceAccess access, IUpdateRunHost& host)
    : list_(list), rows_(rows), access_(std::move(access)), host_(host) {}

void UpdateRun::Run() {
  // Every row is expanded and its column 4 blanked, so no status from an earlier run remains.
  ForEachRowDepthFirst(list_, [this](CTreeListItem* row) {
    list_.Expand(row, TLEXP_EXPAND);
    list_.SetItemText(row, 4, "");
    return true;
  });

  bool allOk = true;
  bool cancelled = false;
  // A negative result clears allOk. kJobCancelled also sets cancelled, which makes every later
  // top-level row and its children read "cancelled" without running.
  for (CTreeListItem* row = list_.GetRootItem(); row; row = list_.GetNextSiblingItem(row)) {
    const int32_t result = ProgramRow(row, cancelled);
    if (result < 0) allOk = false;
    if (result == kJobCancelled) cancelled = true;
    // A Harva device ends its update whether it was programmed or skipped.
    if (result > 0 && DeviceFamilyOf(list_, row) == DeviceFamily::Harva) {
      SendDoneCommand(access_, ItemText(list_, row, 0));
    }
  }

  // The host asks only when no row failed or was cancelled; otherwise the user sees no question at
  // all.
  if (allOk && !cancelled && host_.Confirm(kRebootPrompt)) {
    host_.SetWaitCursor(true);
    for (CTreeListItem* row = list_.GetRootItem(); row; row = list_.GetNextSiblingItem(row)) {
      RebootRow(row);
    }
    host_.Wait(access_.timings.afterRebootMs);
    host_.SetWaitCursor(false);
  }
  // The reboots cleared check boxes.
  rows_.UpdateButtonState();
}

// cancelled is taken by value. A cancel found here reaches this row's children through the local
// copy and reaches the caller through the return value.
int32_t UpdateRun::ProgramRow(CTreeListItem* row, bool cancelled) {
  bool failure = false;
  if (list_.GetCheck(row) == 0 || cancelled) {
    list_.SetItemText(row, 4, cancelled ? kCancelledStatus : kSkippedStatus);
  } else {
    const int32_t result = ProgramOne(row);
    if (result != kJobSucceeded) failure = true;
    // Reached only when cancelled was false, so children of a row that was cancelled on entry stay
    // cancelled.
    cancelled = result == kJobCancelled;
  }
  for (CTreeListItem* child = list_.GetChildItem(row); child; child = list_.GetNextSiblingItem(child)) {
    const int32_t c = ProgramRow(child, cancelled);
    if (c != kJobSucceeded) failure = true;
    if (c == kJobCancelled) cancelled = true;
  }
  // A cancel outranks a failure. A skipped row whose children succeed returns kJobSucceeded.
  if (cancelled) return kJobCancelled;
  return failure ? kJobFailed : kJobSucceeded;
}

int32_t UpdateRun::ProgramOne(CTreeListItem* row) {
  list_.SetItemState(row, TLIF_SELECTED, 0);
  list_.EnsureVisible(row, 0);

  const DeviceFamily family = DeviceFamilyOf(list_, row);
  Ref<IFirmwareInfo> firmware(rows_.Firmware(row));
  std::string address = ItemText(list_, row, 0);
  uint32_t unitId = 0;
  if (family == DeviceFamily::Wrendal) {
    // A unit is reached through the device it hangs off.
    if (std::sscanf(address.c_str(), "  ID=%u", &unitId) != 1) unitId = 0;
    address = ItemText(list_, list_.GetParentItem(row), 0);
  }
  JobRecord job;
  JobFunction function;
  int32_t result = kJobFailed;
  // When the job cannot be prepared, the host never runs it and the row reads "failed".
  if (PrepareProgrammingJob(access_, family, address, unitId, firmware.get(), &job, &function)) {
    result = host_.RunProgressJob(job, function);
  }
  list_.SetItemText(row, 4,
                    result == kJobSucceeded   ? kSuccessfulStatus
                    : result == kJobCancelled ? kCancelledStatus
                                              : kFailedStatus);
  list_.SetItemState(row, 0, TLIF_SELECTED);
  return result;
}

void UpdateRun::RebootRow(CTreeListItem* row) {
  // An unchecked row is neither rebooted nor cleared, but its children are still visited.
  if (list_.GetCheck(row) != 0) {
    const DeviceFamily family = DeviceFamilyOf(list_, row);
    // A unit's reboot, which sends nothing, goes to the device it hangs off.
    CTreeListItem* device = family == DeviceFamily::Wrendal ? list_.GetParentItem(row) : row;
    RebootDevice(access_, family, ItemText(list_, device, 0));
    list_.SetCheck(row, false);
  }
  for (CTreeListItem* child = list_.GetChildItem(row); child; child = list_.GetNextSiblingItem(child)) {
    RebootRow(child);
  }
}
