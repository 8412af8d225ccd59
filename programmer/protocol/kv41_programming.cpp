/*
 * Programs a KV-41 unit through its loader. The job builds and checks the flash image before it
 * touches the unit, then reads the greeting, sends the open and switch commands, disconnects, and
 * reconnects to the loader. It erases every flash block the image touches and writes the image in
 * chunks: each chunk goes into the loader's RAM buffer and is then copied into flash. The step
 * functions return 1, 0 or -1 and leave the reason in the shared JobRun. The abort flag is checked
 * between steps.
 */
#include "programmer/protocol/kv41_programming.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "programmer/protocol/loader_protocol.h"

namespace {

constexpr const char* kCannotLoad = "Cannot load firmware file for KV-41.";

// Reads the unit's 10-byte answer; 1 for "SUCCESSFUL".
int32_t ReadLoaderReply(JobRun& run, const std::string& what) {
  std::array<uint8_t, kLoaderReplySize> reply{};
  // A failed receive gives -1, and the run already holds the reason. A wrong answer gives 0 after
  // run.Fail records the quoted reply.
  if (!run.ReceiveAll(reply, run.access().timings.loaderReplyMs, what.c_str())) return -1;
  std::string_view text(reinterpret_cast<const char*>(reply.data()), reply.size());
  if (text == kLoaderSuccess) return 1;
  run.Fail(what + ": the unit answered '" + Printable(text) + "'");
  return 0;
}

bool ReadGreeting(JobRun& run) {
  std::array<uint8_t, kLoaderGreetingSize> greeting{};
  // Only the 6-byte length of the greeting is checked, not its content.
  return run.ReceiveAll(greeting, run.access().timings.loaderReplyMs, "reading the loader's greeting");
}

}  // namespace

int32_t EraseFlashBlock(JobRun& run, uint32_t block) {
  // FlashBlockTable has only blocks 0 to 15.
  if (block > 15) return 0;
  char what[48];
  std::snprintf(what, sizeof what, "erasing flash block %u", block);
  if (!run.Send(EraseBlockCommand(block), what)) return -1;
  return ReadLoaderReply(run, what);
}

int32_t WriteLoaderRam(JobRun& run, uint32_t ramAddress, std::string_view digits) {
  const char* what = "writing to the loader's RAM";
  // This is a byte count: two hex digits make one byte. A full chunk of 0x8000 bytes is 0x10000
  // digits and prints as 8000 in the W command.
  const auto count = static_cast<uint32_t>(digits.size() / 2);
  // The data goes in a second send after the command, and is not sent if the command fails. No
  // reply is read for a RAM write.
  if (!run.Send(LoaderWriteCommand(ramAddress, count), what) || !run.Send(digits, what)) return -1;
  return 1;
}

int32_t FlashFromRam(JobRun& run, uint32_t ramAddress, uint32_t flashAddress, uint32_t count,
                     const std::function<void()>& whileFlashing) {
  char what[64];
  std::snprintf(what, sizeof what, "writing flash at %08X", flashAddress);
  if (!run.Send(LoaderFlashCommand(ramAddress, flashAddress, count), what)) return -1;
  // The callback runs after the flash command is out and before the wait for the reply, so its
  // work overlaps the unit's copy into flash.
  if (whileFlashing) whileFlashing();
  return ReadLoaderReply(run, what);
}

int32_t ProgramKv41Unit(const DeviceAccess& access, JobRecord& job, ProgressNotify& notify) {
  JobRun run(access, job);
  if (!run.Connect(job.port)) return run.Result();
  notify.SetPos(0);
  notify.SetRange(100);
  notify.SetText("Loading firmware...");

  std::vector<ImageSection> ranges;
  uint32_t startAddress = 0;
  std::string problem;
  if (!BuildKv41Image(job.path, access.messages, &ranges, &startAddress, &problem)) {
    if (access.messages) access.messages(kCannotLoad);
    return run.Fail(problem + " (" + job.path + ")");
  }
  // The image is checked before the unit leaves its firmware for the
  // loader, so a file it cannot take leaves the unit running.
  std::vector<uint8_t> image;
  if (!BuildKv41FlashImage(ranges, startAddress, &image, &problem)) return run.Fail(problem);
  if (run.Aborted()) return run.Cancelled();

  notify.SetPos(5);
  notify.SetText("Rebooting KV-41...");
  // This greeting arrives on the first connection, while the unit still runs its firmware.
  if (!ReadGreeting(run)) return run.Result();
  if (run.Aborted()) return run.Cancelled();

  notify.SetPos(10);
  if (!run.Send(LoaderOpenCommand, "opening the loader") ||
      !run.Send(EnterLoaderCommand, "switching to the loader")) {
    return run.Result();
  }
  if (!run.Pause(access.timings.enterLoaderPauseMs)) return run.Result();
  run.Disconnect();
  if (!run.Pause(access.timings.reconnectPauseMs)) return run.Result();

  notify.SetPos(15);
  notify.SetText("Re-connecting...");
  if (!run.Connect(job.port)) return run.Result();
  notify.SetPos(20);
  if (!ReadGreeting(run)) return run.Result();
  notify.SetPos(25);
  if (!run.Send(LoaderOpenCommand, "opening the loader")) return run.Result();
  for (uint32_t position : {30u, 35u, 40u}) {
    if (!run.Pause(access.timings.loaderSettleMs)) return run.Result();
    notify.SetPos(position);
  }

  // end is one past the last image byte. The 64 bytes in the fuzzer's file become a 128-byte
  // image, so end is 0x20080 and only block 10 is erased.
  const uint32_t start = kKv41ImageStart;
  const uint32_t end = start + static_cast<uint32_t>(image.size());
  notify.SetPos(45);
  const std::vector<uint32_t> erase = BlocksToErase(end);
  for (uint32_t b = 0; b < 16; ++b) {
    if (std::find(erase.begin(), erase.end(), b) != erase.end()) {
      char text[48];
      std::snprintf(text, sizeof text, "Erasing FLASH-ROM block=%u...", b);
      notify.SetText(text);
      if (EraseFlashBlock(run, b) != 1) return run.Result();
    }
    if (run.Aborted()) return run.Cancelled();
    // Over the 16 blocks this moves the bar from 50 toward 75: b=8 gives (400+600)/16 = 62, and
    // b=15 gives 73.
    notify.SetPos((50 * (16 - b) + 75 * b) / 16);
  }

  // A block's digits are made while the unit copies the block before into
  // its flash, so that the next block goes out as soon as the unit answers.
  auto blockAt = [&](uint32_t pos) {
    // Each chunk is at most kLoaderChunkSize bytes. An image of 0x9000 bytes gives chunks of
    // 0x8000 and 0x1000.
    return std::span<const uint8_t>(image).subspan(pos - start, std::min(end - pos, kLoaderChunkSize));
  };
  std::string digits, nextDigits;
  // The first chunk's digits are made before the loop. Every later chunk's digits are made inside
  // FlashFromRam.
  if (start < end) LoaderWriteData(blockAt(start), &digits);
  for (uint32_t pos = start; pos < end;) {
    char text[48];
    std::snprintf(text, sizeof text, "Writing to %08Xh...", pos);
    notify.SetText(text);
    const uint32_t n = std::min(end - pos, kLoaderChunkSize);
    if (WriteLoaderRam(run, kLoaderRamBuffer, digits) != 1) return run.Result();
    if (run.Aborted()) return run.Cancelled();
    const uint32_t next = pos + n;
    auto makeNextDigits = [&] {
      if (next < end) LoaderWriteData(blockAt(next), &nextDigits);
    };
    if (FlashFromRam(run, kLoaderRamBuffer, pos, n, makeNextDigits) != 1) return run.Result();
    if (run.Aborted()) return run.Cancelled();
    // After the swap the digits just made become the current ones, and the old buffer's storage is
    // reused for the chunk after.
    std::swap(digits, nextDigits);
    pos = next;
    // This moves the bar from 75 to 100 by bytes written. For a 0x9000-byte image after the first
    // chunk: (0x1000*75 + 0x8000*100)/0x9000 = 97.
    notify.SetPos(static_cast<uint32_t>((uint64_t{end - pos} * 75 + uint64_t{pos - start} * 100) /
                                        (end - start)));
  }
  notify.SetPos(100);
  return kJobSucceeded;
}

void FillKv41Job(const DeviceAccess& access, const std::string& address, const std::string& path,
                 JobRecord* job) {
  job->host = address;
  // KV-41 jobs go straight to the unit's loader port, so no unit number is set.
  job->port = access.loaderPort;
  job->path = path;
}

int32_t RebootKv41(const DeviceAccess& access, const std::string& address) {
  // This record is never handed out, so no Abort can reach this reboot.
  JobRecord job;
  job.host = address;
  JobRun run(access, job);
  if (!run.Connect(access.loaderPort) || !ReadGreeting(run) ||
      !run.Send(LoaderOpenCommand, "opening the loader") ||
      !run.Send(BootCommand, "booting the unit")) {
    return kJobFailed;
  }
  return kJobSucceeded;
}
