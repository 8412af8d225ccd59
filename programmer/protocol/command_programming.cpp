#include "programmer/protocol/command_programming.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "platform/file_handle.h"
#include "programmer/protocol/built_ahead.h"
#include "programmer/protocol/command_frame.h"
#include "programmer/protocol/job_run.h"

const CommandDeviceFamily kQexCommandFamily = {
    "QEX", 0x08C00000u, 0xA0000000u,  // v - (destination - 0x60000000)
    "Cannot load firmware file for QEX.", "Programming FlashROM.\n\nDo Not Turn off QEX."};

const CommandDeviceFamily kHarvaCommandFamily = {
    "TZ4100K", 0x0DB00000u, 0x20000000u,
    "Cannot load firmware file for TZ4100K.", "Programming FlashROM.\n\nDo Not Turn off TZ4100K."};

namespace {

struct PackageRecord {
  uint32_t length = 0;
  uint32_t destination = 0;
  uint64_t dataOffset = 0;
};

std::string Hex32(uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

bool ReadWord(const FileHandle& file, uint64_t offset, uint32_t* word) {
  uint8_t bytes[4];
  if (file.ReadAt(offset, bytes, sizeof bytes) != 4) return false;
  *word = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return true;
}

// Reads the record headers up to the end mark and checks that every
// record's data is in the file, so that nothing is sent from a package
// that would break off.
bool ReadPackageRecords(const FileHandle& file, std::vector<PackageRecord>* records,
                        std::string* problem) {
  FileHandle::Status status;
  if (!file.GetStatus(&status)) {
    *problem = "the firmware file cannot be read";
    return false;
  }
  uint64_t offset = 0;
  for (;;) {
    PackageRecord record;
    if (!ReadWord(file, offset, &record.length)) {
      *problem = "the firmware file ends inside a record length";
      return false;
    }
    if (record.length == 0) return true;
    if (!ReadWord(file, offset + 4, &record.destination)) {
      *problem = "the firmware file ends inside a record destination";
      return false;
    }
    record.dataOffset = offset + 8;
    if (status.size < record.dataOffset + record.length) {
      *problem = "the firmware file ends inside the record for " + Hex32(record.destination);
      return false;
    }
    records->push_back(record);
    offset = record.dataOffset + record.length;
  }
}

// Reads the device's replies to ProgramFlashCommand until the record is
// programmed. `base` is the bar's position before the record's programming.
// `replies` is emptied first: nothing a record's wait left in it reaches the next.
bool AwaitProgramDone(JobRun& run, const CommandDeviceFamily& family, const PackageRecord& record,
                      uint32_t base, ProgressNotify& notify, ReplyFrameBuffer& replies) {
  replies.Clear();
  const std::string where = "programming flash at " + Hex32(record.destination);
  for (;;) {
    std::string text;
    while (replies.TakeFrame(&text)) {
      if (text.empty()) continue;
      // The fields are read and whatever follows them (checksum digits from
      // some firmware, nothing or other text from others) is left alone.
      if (text[0] == 'I') {
        // A progress reply too short for its value says nothing.
        if (text.size() < 9) continue;
        uint32_t v = ReadReplyHex(std::string_view(text).substr(1, 8));
        uint32_t offset = v - (record.destination + family.progressBase);
        notify.SetPos(base + (offset < record.length ? offset : record.length));
      } else if (text[0] == 'P') {
        if (text.compare(1, 2, "OK") != 0) {
          run.Fail(where + ": the device refused ('" + Printable(text) + "')");
          return false;
        }
        return true;
      }
      // Other replies are not for this job.
    }
    if (replies.Full()) {
      run.Fail(where + ": a reply longer than the reply buffer");
      return false;
    }
    size_t received = 0;
    if (!run.ReceiveSome(replies.FreeSpace(), run.access().timings.programReplyMs, &received,
                         where.c_str())) {
      return false;
    }
    replies.Commit(received);
  }
}

int32_t SendShortCommand(const DeviceAccess& access, const std::string& address,
                         std::string_view command, const char* what) {
  JobRecord job;
  job.host = address;
  JobRun run(access, job);
  if (!run.Connect(access.commandPort) || !run.Send(command, what)) return kJobFailed;
  return kJobSucceeded;
}

}  // namespace

int32_t ProgramCommandDevice(const CommandDeviceFamily& family, const DeviceAccess& access,
                             JobRecord& job, ProgressNotify& notify) {
  JobRun run(access, job);
  if (!run.Connect(job.port)) return run.Result();

  FileHandle file;
  if (!file.Open(job.path, FileHandle::Access::kRead, FileHandle::Lock::kNone, false)) {
    if (access.messages) access.messages(family.cannotLoadMessage);
    return run.Fail(std::string(family.cannotLoadMessage) + " (" + job.path + ")");
  }
  std::vector<PackageRecord> records;
  std::string problem;
  if (!ReadPackageRecords(file, &records, &problem)) return run.Fail(problem);

  uint64_t total = 0;
  for (const PackageRecord& record : records) total += uint64_t{record.length} + 8;
  if (2 * total > UINT32_MAX) return run.Fail("the firmware file is too large");
  notify.SetRange(static_cast<uint32_t>(2 * total));
  notify.SetPos(0);

  // Staging frames are built two at a time: each is a chain of checksum
  // steps, and two chains side by side take about the time of one. They are
  // built on a thread of their own, ahead of the one being sent, so that
  // building goes on while frames are sent and while the device programs.
  // A record's last staging frames carry its programming command, so that
  // each send gives the device all it can take before it answers.
  constexpr uint32_t kPairBytes = 2 * kMaxWriteMemoryBytes;
  struct FramePair {
    std::string frames;
    uint32_t bytes = 0;  // of data, in one or two frames
  };
  struct Stage {
    size_t record;
    uint32_t offset;
  };
  std::vector<Stage> stages;
  // Every record has data: a length of 0 ends the package.
  for (size_t r = 0; r < records.size(); ++r) {
    for (uint32_t offset = 0; offset < records[r].length; offset += kPairBytes) stages.push_back({r, offset});
  }
  std::vector<uint8_t> chunk(kPairBytes);
  // False when the file cannot be read there: the job fails at that turn.
  BuiltAhead<FramePair> pairs(stages.size(), [&](size_t i, FramePair* pair) {
    const PackageRecord& record = records[stages[i].record];
    const uint32_t offset = stages[i].offset;
    const uint32_t n = std::min(record.length - offset, kPairBytes);
    if (file.ReadAt(record.dataOffset + offset, chunk.data(), n) != n) return false;
    const uint32_t first = std::min(n, kMaxWriteMemoryBytes);
    const std::span<const uint8_t> data(chunk.data(), n);
    if (n > first) {
      BuildWriteMemoryFrames(family.ramBase + offset, data.first(first), family.ramBase + offset + first,
                             data.subspan(first), &pair->frames);
    } else {
      BuildWriteMemoryFrame(family.ramBase + offset, data, &pair->frames);
    }
    pair->bytes = n;
    if (offset + n == record.length) {
      pair->frames += BuildCheckedFrame(ProgramFlashCommand(family.ramBase, record.destination, record.length));
    }
    return true;
  });

  uint32_t done = 0;
  ReplyFrameBuffer replies;
  for (size_t r = 0; r < records.size(); ++r) {
    const PackageRecord& record = records[r];
    notify.SetText("Transferring firmware...");
    for (uint32_t offset = 0; offset < record.length; offset += kPairBytes) {
      if (run.Aborted()) return run.Cancelled();
      const FramePair* pair = pairs.Next();
      if (!pair) return run.Fail("the firmware file cannot be read");
      if (!run.Send(pair->frames, offset + pair->bytes < record.length
                                      ? "staging firmware"
                                      : "staging firmware and starting the flash programming")) {
        return run.Result();
      }
      // The bar moves a frame at a time, as it did when frames went one by one.
      if (pair->bytes > kMaxWriteMemoryBytes) notify.SetPos(done + offset + kMaxWriteMemoryBytes);
      notify.SetPos(done + offset + pair->bytes);
    }
    done += record.length;

    notify.SetText(family.programmingText);
    if (!AwaitProgramDone(run, family, record, done, notify, replies)) return run.Result();
    done += record.length;
    notify.SetPos(done);
  }
  return kJobSucceeded;
}

void FillCommandJob(const DeviceAccess& access, const std::string& address,
                    const std::string& path, JobRecord* job) {
  job->host = address;
  job->port = access.commandPort;
  job->path = path;
}

int32_t RebootQex(const DeviceAccess& access, const std::string& address) {
  return SendShortCommand(access, address, RebootCommand, "sending the reboot");
}

int32_t RebootHarva(const DeviceAccess& access, const std::string& address) {
  return SendShortCommand(access, address, RebootCommand, "sending the reboot");
}

int32_t SendDoneCommand(const DeviceAccess& access, const std::string& address) {
  return SendShortCommand(access, address, DoneCommand, "sending the end of the update");
}
