// The programming jobs and reboots of every device family, run against the
// device simulator on 127.0.0.1 with small firmware images.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include <unistd.h>

#include "programmer/firmware/firmware_catalog.h"
#include "programmer/firmware/test_files.h"
#include "programmer/protocol/command_programming.h"
#include "programmer/protocol/device_test_support.h"
#include "programmer/protocol/kv13_programming.h"
#include "programmer/protocol/kv41_programming.h"
#include "programmer/protocol/loader_protocol.h"
#include "programmer/protocol/programming_jobs.h"

namespace {

using namespace devicetest;
using devsim::DeviceKind;

// ---------------------------------------------------------------- Qex, Harva

struct CommandFamilyCase {
  const char* name;
  const CommandDeviceFamily* family;
  DeviceKind kind;
  // The first three hex digits of the family's staging address as the simulator logs it: "08C"
  // followed by "00000" is 08C00000, the ramBase of kQexCommandFamily, and "0DB" matches
  // 0x0DB00000 of kHarvaCommandFamily. Each logged chunk address is this prefix followed by five
  // digits of offset.
  const char* ramBase;
  // Where the package's first record goes; the second record is placed 0x380000 above it. The log
  // checks print both with %08X, so any 32-bit value fits.
  uint32_t firstDestination;
};

// With the families' progressBase values, a ProgressReply is measured from 0x60020000 + 0xA0000000
// = 0x00020000 (wrapping) for Qex and from 0xC0020000 + 0x20000000 = 0xE0020000 for Harva.
const CommandFamilyCase kCommandFamilies[] = {
    {"Qex", &kQexCommandFamily, DeviceKind::Qex, "08C", 0x60020000},
    {"Harva", &kHarvaCommandFamily, DeviceKind::Harva, "0DB", 0xC0020000},
};

// Each family gets its own simulator, so one family's log and flash never mix with the other's.
TEST(CommandDeviceProgramming, ProgramsEveryRecordOfAPackage) {
  for (const CommandFamilyCase& f : kCommandFamilies) {
    SCOPED_TRACE(f.name);
    devsim::DeviceSimulator simulator(LoopbackConfig({ServiceDevice(f.kind)}));
    ASSERT_TRUE(simulator.Start());
    ScratchFolder dir;
    // 0x10001 bytes go as two full chunks and one of a single byte; the
    // record after the end mark is never sent.
    const std::vector<uint8_t> big = Pattern(0x10001, 1);
    // Five bytes fit in one staging send: a single W frame with the P command appended, as the
    // log's last two entries show.
    const std::vector<uint8_t> small = Pattern(5, 2);
    // Package's second argument follows the end mark; its record at 0x60000000 must show up
    // neither in the log nor in flashRecords.
    WriteFileBytes(dir.File("fw.frm"),
                   Package({{f.firstDestination, big}, {f.firstDestination + 0x380000, small}},
                           Package({{0x60000000, Pattern(16, 3)}})));

    Messages messages;
    DeviceAccess access = Access(simulator.servicePort(0), &messages);
    JobRecord job;
    FillCommandJob(access, "127.0.0.1", dir.File("fw.frm"), &job);
    RecordingNotify notify;
    EXPECT_EQ(ProgramCommandDevice(*f.family, access, job, notify), kJobSucceeded) << job.failure;

    devsim::DeviceState state = simulator.state(0);
    const std::string base = f.ramBase;
    char first[16], second[16];
    std::snprintf(first, sizeof first, "%08X", f.firstDestination);
    std::snprintf(second, sizeof second, "%08X", f.firstDestination + 0x380000);
    // The first send carries the frames for offsets 0 and 0x8000. The second carries the lone byte
    // at 0x10000, with the P command for all 0x10001 bytes appended because that stage ends the
    // record. The second record is staged from the family's base again, since every P copies from
    // ramBase.
    EXPECT_EQ(state.log, (std::vector<std::string>{
                             "W " + base + "00000 8000", "W " + base + "08000 8000",
                             "W " + base + "10000 0001",
                             "P " + base + "00000 " + first + " 00010001",
                             "W " + base + "00000 0005", "P " + base + "00000 " + second + " 00000005"}));
    // Zero here means the simulator counted none of the sent frames as bad.
    EXPECT_EQ(state.badFrames, 0u);
    EXPECT_EQ(state.flashRecords.size(), 2u);
    // flashRecords is keyed by destination; the 0x10001-byte record arrives whole although it was
    // split over three frames and two sends.
    EXPECT_EQ(state.flashRecords[f.firstDestination], big);
    EXPECT_EQ(state.flashRecords[f.firstDestination + 0x380000], small);

    // Each record counts twice, plus its two header words: the bar ends
    // short of its range.
    EXPECT_EQ(notify.range, 2u * (0x10001 + 8 + 5 + 8));
    // SetPos(0) first. The first stage holds 0x10000 bytes, more than one frame, so the bar moves
    // to 0x8000 and then 0x10000; the lone byte gives 0x10001. AwaitProgramDone then starts from
    // base 0x10001 and adds the device's offset, clamped to the record length: 0x10001, 0x18001,
    // 0x20002. After done grows by the length, the job sets 0x20002 once more.
    const std::vector<uint32_t> firstRecord = {0, 0x8000, 0x10000, 0x10001,
                                               // the device's progress: none, half, all
                                               0x10001, 0x10001 + 0x8000, 0x20002, 0x20002};
    // ASSERT rather than EXPECT, so the eight-element slice below cannot run past the end.
    ASSERT_GE(notify.positions.size(), firstRecord.size());
    EXPECT_EQ(std::vector<uint32_t>(notify.positions.begin(), notify.positions.begin() + 8), firstRecord);
    // The range is 2 * (0x10001 + 8 + 5 + 8). Positions count only data, twice per record, so the
    // bar stops at 2 * (0x10001 + 5), 32 short of the range.
    EXPECT_EQ(notify.positions.back(), 2u * (0x10001 + 5));
    // texts[1] is the first record's programming text; the second record repeats both texts
    // afterwards.
    EXPECT_EQ(notify.texts.front(), "Transferring firmware...");
    EXPECT_EQ(notify.texts[1], f.family->programmingText);
    // ProgramCommandDevice itself calls the messages callback only when the file cannot be opened.
    EXPECT_TRUE(messages.texts().empty());
  }
}

TEST(CommandDeviceProgramming, AnEmptyPackageSucceedsAtOnce) {
  devsim::DeviceSimulator simulator(LoopbackConfig({ServiceDevice(DeviceKind::Qex)}));
  ASSERT_TRUE(simulator.Start());
  ScratchFolder dir;
  WriteFileBytes(dir.File("empty.frm"), Package({}));
  Messages messages;
  DeviceAccess access = Access(simulator.servicePort(0), &messages);
  JobRecord job;
  FillCommandJob(access, "127.0.0.1", dir.File("empty.frm"), &job);
  RecordingNotify notify;
  // A nonzero range beforehand, so the check below proves SetRange(0) was called for a package
  // without records.
  notify.range = 99;
  EXPECT_EQ(ProgramCommandDevice(kQexCommandFamily, access, job, notify), kJobSucceeded);
  EXPECT_EQ(notify.range, 0u);
  // With no records there are no stages, so nothing is sent after the connection is made.
  EXPECT_TRUE(simulator.state(0).log.empty());
}

TEST(CommandDeviceProgramming, RefusalsFailTheJob) {
  // 0x9000 bytes are a single stage: a 0x8000 frame, a 0x1000 frame and the P command, all in one
  // send.
  const std::vector<uint8_t> good = Package({{0x60020000, Pattern(0x9000, 4)}});
  std::vector<uint8_t> cut = good;
  // Without the last 100 bytes, the record's length word claims data past the file's end.
  // ReadPackageRecords refuses that before anything is sent.
  cut.resize(cut.size() - 100);
  struct Case {
    const char* name;
    devsim::DeviceFaults faults;
    std::vector<uint8_t> package;  // empty: no file
    bool listening;
    std::string failure;
    std::vector<std::string> messages;
  };
  devsim::DeviceFaults refuse, refuseBare, dropped, silent;
  refuse.refuse = true;
  refuseBare.refuse = true;
  // Without reply checksum digits the refusal reads 'PNG'. With them, the digits follow it and
  // appear in the failure text too, since Printable gets the whole frame text.
  refuseBare.replyChecksum = devsim::ReplyChecksum::kNone;
  dropped.closeAfterCommands = 1;
  silent.silentAfterCommands = 2;
  const Case cases[] = {
      {"the device says no", refuse, good, true,
       "programming flash at 60020000: the device refused ('PNGE5')", {}},
      {"the device says no without a checksum", refuseBare, good, true,
       "programming flash at 60020000: the device refused ('PNG')", {}},
      // A connection the device drops is a failure, not a cancellation.
      {"connection dropped mid-transfer", dropped, good, true, "the device closed the connection", {}},
      {"no reply in time", silent, good, true,
       "programming flash at 60020000: the device did not answer in time", {}},
      {"nothing listens", {}, good, false, "connecting to port", {}},
      {"no firmware file", {}, {}, true, "Cannot load firmware file for QEX.",
       {"Cannot load firmware file for QEX."}},
      // Checked before anything is sent.
      {"a package that breaks off", {}, cut, true,
       "the firmware file ends inside the record for 60020000", {}},
  };
  // One simulated device per case, in case order, so case i talks to servicePort(i) with its own
  // faults.
  std::vector<devsim::SimulatedDevice> devices;
  for (const Case& c : cases) {
    devsim::SimulatedDevice device = ServiceDevice(DeviceKind::Qex);
    device.faults = c.faults;
    devices.push_back(device);
  }
  devsim::DeviceSimulator simulator(LoopbackConfig(devices));
  ASSERT_TRUE(simulator.Start());
  // A port that nothing listens on: the bound port of a stopped simulator.
  uint16_t unused = 0;
  {
    // This simulator is destroyed at the closing brace, so its bound port no longer listens and
    // the connect fails.
    devsim::DeviceSimulator stopped(LoopbackConfig({ServiceDevice(DeviceKind::Qex)}));
    ASSERT_TRUE(stopped.Start());
    unused = stopped.servicePort(0);
  }
  ScratchFolder dir;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    std::string path = dir.File("fw" + std::to_string(i) + ".frm");
    if (!c.package.empty()) WriteFileBytes(path, c.package);
    Messages messages;
    DeviceAccess access = Access(c.listening ? simulator.servicePort(i) : unused, &messages);
    ShortReplies(&access);
    JobRecord job;
    FillCommandJob(access, "127.0.0.1", path, &job);
    RecordingNotify notify;
    EXPECT_EQ(ProgramCommandDevice(kQexCommandFamily, access, job, notify), kJobFailed);
    // A substring check: the cannot-load failure, for one, has the file path appended in
    // parentheses.
    EXPECT_NE(job.failure.find(c.failure), std::string::npos) << job.failure;
    EXPECT_EQ(messages.texts(), c.messages);
    // Only the missing file and the cut package fail before staging. The package size tells the
    // cut case apart from the good one.
    if (c.package.empty() || c.package.size() == cut.size()) {
      EXPECT_TRUE(simulator.state(i).log.empty());
    }
  }
}

// Devices in the field end their replies with checksum digits or not, and
// some send more text after the fields: the job reads the fields alone.
TEST(CommandDeviceProgramming, RepliesAreReadByTheirFieldsAlone) {
  // 0x100 bytes are one W frame plus P in one send, so staging moves the bar once.
  const std::vector<uint8_t> bytes = Pattern(0x100, 6);
  struct Case {
    const char* name;
    devsim::ReplyChecksum checksum;
    const char* extra;
    bool shortProgress;
    // The bar's positions while the device programs: none, half, all.
    std::vector<uint32_t> programming;
  };
  // A wrong checksum still succeeds. AwaitProgramDone takes an 'I' value from characters 1 to 8
  // and looks for 'OK' at 1 and 2, and never checks what follows. Progress replies shorter than
  // nine characters are skipped, so in the last case the bar stays put until 'POK' ends the wait.
  const Case cases[] = {
      {"checksum", devsim::ReplyChecksum::kRight, "", false, {0x100, 0x180, 0x200}},
      {"no checksum", devsim::ReplyChecksum::kNone, "", false, {0x100, 0x180, 0x200}},
      {"a wrong checksum", devsim::ReplyChecksum::kWrong, "", false, {0x100, 0x180, 0x200}},
      {"text after the fields", devsim::ReplyChecksum::kRight, " ready", false, {0x100, 0x180, 0x200}},
      {"text and no checksum", devsim::ReplyChecksum::kNone, "!", false, {0x100, 0x180, 0x200}},
      // A progress reply too short for its value moves nothing.
      {"short progress", devsim::ReplyChecksum::kNone, "", true, {}},
  };
  std::vector<devsim::SimulatedDevice> devices;
  for (const Case& c : cases) {
    devsim::SimulatedDevice device = ServiceDevice(DeviceKind::Qex);
    device.faults.replyChecksum = c.checksum;
    device.faults.replyExtra = c.extra;
    device.faults.shortProgress = c.shortProgress;
    devices.push_back(device);
  }
  devsim::DeviceSimulator simulator(LoopbackConfig(devices));
  ASSERT_TRUE(simulator.Start());
  ScratchFolder dir;
  // One package file serves every case; only the devices' faults differ.
  WriteFileBytes(dir.File("fw.frm"), Package({{0x60020000, bytes}}));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    Messages messages;
    DeviceAccess access = Access(simulator.servicePort(i), &messages);
    JobRecord job;
    FillCommandJob(access, "127.0.0.1", dir.File("fw.frm"), &job);
    RecordingNotify notify;
    EXPECT_EQ(ProgramCommandDevice(kQexCommandFamily, access, job, notify), kJobSucceeded) << job.failure;
    EXPECT_EQ(simulator.state(i).flashRecords[0x60020000], bytes);
    // Staging moves the bar to 0x100; the record's end to 0x200.
    std::vector<uint32_t> expected = {0, 0x100};
    // The programming wait starts from base 0x100, so "none, half, all" are 0x100, 0x180 and
    // 0x200. The final SetPos(done) then adds 0x200 again.
    expected.insert(expected.end(), c.programming.begin(), c.programming.end());
    expected.push_back(0x200);
    EXPECT_EQ(notify.positions, expected);
  }
}

// Frames are built ahead of the one sent; a file that can no longer be
// read there still fails the job at that record's turn, after the records
// before it were programmed.
TEST(CommandDeviceProgramming, AFileCutShortUnderTheJobFailsItAtThatRecord) {
  // Eight records of 0x100 bytes, 0x10000 apart. Each is one stage, so each send holds one W frame
  // and its P command.
  std::vector<PackageRecord> records;
  for (uint32_t r = 0; r < 8; ++r) records.push_back({0x60020000 + r * 0x10000, Pattern(0x100, r)});
  const std::vector<uint8_t> package = Package(records);
  struct Case {
    const char* name;
    uint32_t cutAtPosition;  // the bar's position that cuts the file
    size_t keptRecords;      // the records the rest of the file still holds
  };
  // Position 0 is set before the frame builder is constructed, so that cut comes before any read.
  // 0x100 is the position right after the first record's send.
  const Case cases[] = {
      {"before anything is sent", 0, 0},
      {"after the first record's frames went", 0x100, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devsim::DeviceSimulator simulator(LoopbackConfig({ServiceDevice(DeviceKind::Qex)}));
    ASSERT_TRUE(simulator.Start());
    ScratchFolder dir;
    const std::string path = dir.File("fw.frm");
    WriteFileBytes(path, package);
    Messages messages;
    DeviceAccess access = Access(simulator.servicePort(0), &messages);
    JobRecord job;
    FillCommandJob(access, "127.0.0.1", path, &job);
    RecordingNotify notify;
    bool cut = false;
    notify.onPos = [&](uint32_t position) {
      if (cut || position != c.cutAtPosition) return;
      cut = true;
      // The file keeps keptRecords whole records of 8 header bytes and 0x100 data each, then the
      // next record's header and half its data. With 5 kept that is 5 * 0x108 + 0x88 = 0x5B0
      // bytes, and record 5 reads short.
      ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.keptRecords * (8 + 0x100) + 8 + 0x80)), 0);
    };
    EXPECT_EQ(ProgramCommandDevice(kQexCommandFamily, access, job, notify), kJobFailed);
    // The text ProgramCommandDevice fails with when pairs.Next() yields no pair.
    // ReadPackageRecords had already passed, since it ran before the cut.
    EXPECT_EQ(job.failure, "the firmware file cannot be read");
    std::vector<std::string> expected;
    for (size_t r = 0; r < c.keptRecords; ++r) {
      char destination[16];
      std::snprintf(destination, sizeof destination, "%08X", 0x60020000u + static_cast<uint32_t>(r) * 0x10000);
      expected.push_back("W 08C00000 0100");
      expected.push_back(std::string("P 08C00000 ") + destination + " 00000100");
    }
    // The simulator logs on its own; the wait keeps the check from running before it has logged
    // every command it was sent.
    EXPECT_TRUE(WaitFor([&] { return simulator.state(0).log.size() >= expected.size(); }));
    EXPECT_EQ(simulator.state(0).log, expected);
  }
}

TEST(CommandDeviceProgramming, AnAbortEndsTheJobAsCancelled) {
  devsim::SimulatedDevice quiet = ServiceDevice(DeviceKind::Qex);
  quiet.faults.silentAfterCommands = 1;
  devsim::DeviceSimulator simulator(LoopbackConfig({ServiceDevice(DeviceKind::Qex), quiet}));
  ASSERT_TRUE(simulator.Start());
  ScratchFolder dir;
  // 0x18000 bytes make two stages: a pair of 0x8000 frames, then one 0x8000 frame with the P
  // command.
  WriteFileBytes(dir.File("fw.frm"), Package({{0x60020000, Pattern(0x18000, 5)}}));
  Messages messages;

  // Asked for while staging: the next chunk is not sent. Chunks go two
  // frames at a time, and the bar moves for each frame.
  {
    DeviceAccess access = Access(simulator.servicePort(0), &messages);
    JobRecord job;
    FillCommandJob(access, "127.0.0.1", dir.File("fw.frm"), &job);
    RecordingNotify notify;
    notify.onPos = [&](uint32_t position) {
      // 0x8000 is the mid-pair position, set after the first send went out with both frames. The
      // loop's Aborted check then stops the job before the second send.
      if (position == 0x8000) job.Abort();
    };
    EXPECT_EQ(ProgramCommandDevice(kQexCommandFamily, access, job, notify), kJobCancelled);
    // The second device stays silent after its first command, so this job can only be waiting for
    // a reply when the abort comes.
    EXPECT_EQ(job.failure, "cancelled");
    EXPECT_TRUE(WaitFor([&] { return !simulator.state(0).log.empty(); }));
    EXPECT_EQ(simulator.state(0).log, (std::vector<std::string>{"W 08C00000 8000", "W 08C08000 8000"}));
  }

  // Asked for by another thread while the job waits for the device: the
  // shut-down connection ends the wait at once.
  {
    DeviceAccess access = Access(simulator.servicePort(1), &messages);
    // A 20 s reply time, far above the 5 s bound below. A quick return shows the abort, not the
    // timeout, ended the wait.
    access.timings.programReplyMs = 20000;
    JobRecord job;
    FillCommandJob(access, "127.0.0.1", dir.File("fw.frm"), &job);
    RecordingNotify notify;
    std::thread user([&] {
      // A logged command means the job is past connecting; the sleep gives it time to reach the
      // reply wait.
      WaitFor([&] { return simulator.state(1).log.size() >= 1; });
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      job.Abort();
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ProgramCommandDevice(kQexCommandFamily, access, job, notify), kJobCancelled);
    EXPECT_LT(ElapsedMs(start), 5000);
    user.join();
  }
}

TEST(CommandDevice, RebootAndEndOfUpdate) {
  devsim::DeviceSimulator simulator(
      LoopbackConfig({ServiceDevice(DeviceKind::Qex), ServiceDevice(DeviceKind::Harva)}));
  ASSERT_TRUE(simulator.Start());
  Messages messages;
  // SendShortCommand only connects and sends, reading no reply; 1 is its success.
  EXPECT_EQ(RebootQex(Access(simulator.servicePort(0), &messages), "127.0.0.1"), 1);
  DeviceAccess harva = Access(simulator.servicePort(1), &messages);
  EXPECT_EQ(SendDoneCommand(harva, "127.0.0.1"), 1);
  EXPECT_EQ(RebootHarva(harva, "127.0.0.1"), 1);
  EXPECT_TRUE(WaitFor([&] { return simulator.state(1).log.size() >= 2; }));
  EXPECT_EQ(simulator.state(0).log, std::vector<std::string>{"reboot"});
  // The Harva device logs the end-of-update command before the reboot, in the order they were
  // sent.
  EXPECT_EQ(simulator.state(1).log, (std::vector<std::string>{"D", "reboot"}));

  uint16_t port = simulator.servicePort(0);
  // After Stop the same port refuses connections, so both short commands return -1.
  simulator.Stop();
  EXPECT_EQ(RebootQex(Access(port, &messages), "127.0.0.1"), -1);
  EXPECT_EQ(SendDoneCommand(Access(port, &messages), "127.0.0.1"), -1);
}

// ---------------------------------------------------------------- KV-41

// The image is read from the file in one pass: its ranges, and their bytes
// with a later record over an earlier one winning, as in the file.
TEST(Kv41Image, RangesAndBytesAsTheFileHasThem) {
  ScratchFolder dir;
  // The records are out of address order. b lies inside a, and the single byte at 0x20040 sits
  // right after a's last byte.
  const std::vector<uint8_t> a = Pattern(0x40, 1), b = Pattern(0x10, 2), c = Pattern(0x8, 3);
  WriteFileBytes(dir.File("fw.mot"),
                 SRecordFile({{0x20100, c}, {0x20000, a}, {0x20010, b}, {0x20040, {0xAB}}}, 0x20000));
  std::vector<ImageSection> ranges;
  uint32_t start = 0;
  std::string problem;
  ASSERT_TRUE(BuildKv41Image(dir.File("fw.mot"), nullptr, &ranges, &start, &problem));
  EXPECT_EQ(start, 0x20000u);
  // a, b and the byte at 0x20040 merge into one run of 0x41 bytes from 0x20000, while c at 0x20100
  // stays separate. The lower range comes first although c is first in the file.
  ASSERT_EQ(ranges.size(), 2u);
  std::vector<uint8_t> first = a;
  // b overwrites a's bytes 0x10 to 0x1F: the later record wins.
  std::copy(b.begin(), b.end(), first.begin() + 0x10);
  first.push_back(0xAB);
  EXPECT_EQ(ranges[0].address, 0x20000u);
  EXPECT_EQ(ranges[0].bytes, first);
  EXPECT_EQ(ranges[1].address, 0x20100u);
  EXPECT_EQ(ranges[1].bytes, c);

  // A line that is no record fails the image, wherever it stands; so does
  // a file that stops at a line end before its termination record, which
  // would otherwise give a partial image booting from 0. Neither touches
  // what the caller holds.
  const std::string whole = SRecordFile({{0x20000, a}}, 0x20000);
  struct Case {
    const char* name;
    std::string file;
    std::string problem;
    size_t told;
  };
  // told counts the callback's messages, and only the bad line produces one. The cut cases end at
  // the start of the S8 termination record, so they hold whole lines only.
  const Case cases[] = {
      {"a line that is no record", "S0030000FC\r\nS2XX\r\n" + whole,
       "the firmware file cannot be read: it holds a line that is not a record", 1},
      {"cut before the termination record", whole.substr(0, whole.rfind("S8")),
       "the firmware file cannot be read: it ends without a termination record", 0},
      {"cut after a header record", "S0030000FC\r\n",
       "the firmware file cannot be read: it ends without a termination record", 0},
      {"no file", "", "the firmware file cannot be read: it cannot be opened", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string(c.name) + ".mot");
    if (!c.file.empty()) WriteFileBytes(path, c.file);
    std::vector<std::string> told;
    problem.clear();
    EXPECT_FALSE(BuildKv41Image(path, [&](const std::string& text) { told.push_back(text); }, &ranges, &start,
                                &problem));
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(told.size(), c.told);
    // Still the earlier successful result: two ranges and start 0x20000.
    EXPECT_EQ(ranges.size(), 2u);
    EXPECT_EQ(start, 0x20000u);
  }
}

TEST(Kv41Programming, WritesTheImageThroughTheLoader) {
  devsim::SimulatedDevice unit = ServiceDevice(DeviceKind::Mirel);
  // Old firmware in the blocks about to be written: only an erase clears it.
  unit.flash.assign(0x80000, 0xFF);
  // The zeroed area is block 10, the block the job erases below.
  std::fill(unit.flash.begin() + 0x20000, unit.flash.begin() + 0x30000, 0x00);
  devsim::DeviceSimulator simulator(LoopbackConfig({unit}));
  ASSERT_TRUE(simulator.Start());
  ScratchFolder dir;
  // 0x9000 - 16 = 0x8FF0 bytes. The image pads them with 0xFF to 0x9000, which is written as a
  // 0x8000 chunk and a 0x1000 chunk.
  const std::vector<uint8_t> data = Pattern(0x9000 - 16, 6);
  WriteFileBytes(dir.File("kv41.mot"), SRecordFile({{0x20000, data}}, 0x020000));

  Messages messages;
  DeviceAccess access = Access(simulator.servicePort(0), &messages);
  JobRecord job;
  FillKv41Job(access, "127.0.0.1", dir.File("kv41.mot"), &job);
  RecordingNotify notify;
  EXPECT_EQ(ProgramKv41Unit(access, job, notify), kJobSucceeded) << job.failure;

  devsim::DeviceState state = simulator.state(0);
  // The first connection ends with P; the second finds the unit in its loader. E0A erases block
  // 10. Each chunk is a W into the RAM buffer at 00210000, followed by an F copying it to its
  // flash address.
  EXPECT_EQ(state.log, (std::vector<std::string>{
                           "connect", "AC", "P", "connect", "AC", "E0A", "W 00210000 8000",
                           "F 00210000 00020000 00008000", "W 00210000 1000",
                           "F 00210000 00028000 00001000"}));
  EXPECT_TRUE(state.inLoader);
  std::vector<uint8_t> expected = data;
  // The header takes the place of the data's first 8 bytes. It holds the start address 0x00020000,
  // high byte first, then its complement 0xFFFDFFFF.
  std::copy_n(std::vector<uint8_t>{0x00, 0x02, 0x00, 0x00, 0xFF, 0xFD, 0xFF, 0xFF}.begin(), 8,
              expected.begin());
  expected.resize(0x9000, 0xFF);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), state.flash.begin() + 0x20000));
  // The old zeros past the image are 0xFF again, so the erase covered the whole block.
  EXPECT_TRUE(std::all_of(state.flash.begin() + 0x29000, state.flash.begin() + 0x30000,
                          [](uint8_t b) { return b == 0xFF; }));

  // Here the bar runs to 100 rather than to a byte count.
  EXPECT_EQ(notify.range, 100u);
  EXPECT_EQ(notify.positions.back(), 100u);
  EXPECT_NE(std::find(notify.positions.begin(), notify.positions.end(), 73u), notify.positions.end());
  EXPECT_NE(std::find(notify.texts.begin(), notify.texts.end(), "Erasing FLASH-ROM block=10..."),
            notify.texts.end());
  EXPECT_NE(std::find(notify.texts.begin(), notify.texts.end(), "Writing to 00028000h..."),
            notify.texts.end());

  // The reboot reaches the loader again; its log ends in connect, AC and B00000000, and the
  // simulator leaves the loader.
  EXPECT_EQ(RebootKv41(access, "127.0.0.1"), 1);
  EXPECT_TRUE(WaitFor([&] { return !simulator.state(0).inLoader; }));
  state = simulator.state(0);
  EXPECT_EQ(std::vector<std::string>(state.log.end() - 3, state.log.end()),
            (std::vector<std::string>{"connect", "AC", "B00000000"}));
}

TEST(Kv41Programming, RefusalsFailTheJob) {
  const std::string good = SRecordFile({{0x20000, Pattern(0x100, 7)}}, 0x20000);
  struct Case {
    const char* name;
    devsim::DeviceFaults faults;
    std::string greeting;
    std::string file;
    std::string failure;
    std::vector<std::string> log;
    std::vector<std::string> messages;
  };
  devsim::DeviceFaults refuse, dropped, silent, closedFirst, closedInLoader;
  refuse.refuse = true;
  // 1 closes on the first connection, before the job switches the unit; 2 closes on the second
  // connection, the one to the loader.
  closedFirst.closeBeforeGreetingOn = 1;
  closedInLoader.closeBeforeGreetingOn = 2;
  dropped.closeAfterCommands = 3;  // "AC", "P", then "AC" again: the erase is dropped
  silent.silentAfterCommands = 5;  // the RAM write is taken, the flash copy not
  // The log of a run that gets as far as the erase command.
  const std::vector<std::string> upToErase = {"connect", "AC", "P", "connect", "AC", "E0A"};
  // "KV4" is shorter than the expected greeting, so the job keeps reading until the reply time
  // runs out. The boot-area case holds 0x20 bytes from 0x1FFF0, below the image start.
  const Case cases[] = {
      {"the unit will not erase", refuse, "KV41LD", good,
       "erasing flash block 10: the unit answered 'FAILURE!!!'", upToErase, {}},
      {"connection dropped at the erase", dropped, "KV41LD", good,
       "erasing flash block 10: the device closed the connection",
       {"connect", "AC", "P", "connect", "AC"}, {}},
      {"no answer to the flash copy", silent, "KV41LD", good,
       "writing flash at 00020000: the device did not answer in time",
       {"connect", "AC", "P", "connect", "AC", "E0A", "W 00210000 0100"}, {}},
      {"a greeting that breaks off", {}, "KV4", good,
       "reading the loader's greeting: the device did not answer in time", {"connect"}, {}},
      // A unit that closes before its greeting failed; only the user cancels.
      {"closed before the first greeting", closedFirst, "KV41LD", good,
       "reading the loader's greeting: the device closed the connection", {"connect dropped"}, {}},
      {"closed before the greeting in its loader", closedInLoader, "KV41LD", good,
       "reading the loader's greeting: the device closed the connection",
       {"connect", "AC", "P", "connect dropped"}, {}},
      // Checked before the unit is switched into its loader.
      {"data in the boot area", {}, "KV41LD",
       SRecordFile({{0x1FFF0, Pattern(0x20, 8)}}, 0x20000),
       "the firmware file has data at 0001FFF0, in the boot area", {"connect"}, {}},
      {"a line that is no record", {}, "KV41LD", good.substr(0, good.find('\n', 20) + 1) + "S2 garbage\r\n",
       "the firmware file cannot be read", {"connect"},
       {"The file contains an invalid format.\n'S2 garbage'", "Cannot load firmware file for KV-41."}},
      // A file copied while still being written: whole lines, no end.
      {"a file cut at a line end", {}, "KV41LD", good.substr(0, good.rfind("S8")),
       "the firmware file cannot be read: it ends without a termination record", {"connect"},
       {"Cannot load firmware file for KV-41."}},
  };
  std::vector<devsim::SimulatedDevice> devices;
  for (const Case& c : cases) {
    devsim::SimulatedDevice device = ServiceDevice(DeviceKind::Mirel);
    device.faults = c.faults;
    device.greeting = c.greeting;
    devices.push_back(device);
  }
  devsim::DeviceSimulator simulator(LoopbackConfig(devices));
  ASSERT_TRUE(simulator.Start());
  ScratchFolder dir;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    std::string path = dir.File("kv41_" + std::to_string(i) + ".mot");
    // Every case writes a file; the unopenable file is checked in the Kv41Image test.
    WriteFileBytes(path, c.file);
    Messages messages;
    DeviceAccess access = Access(simulator.servicePort(i), &messages);
    ShortReplies(&access);
    JobRecord job;
    FillKv41Job(access, "127.0.0.1", path, &job);
    RecordingNotify notify;
    EXPECT_EQ(ProgramKv41Unit(access, job, notify), kJobFailed);
    EXPECT_NE(job.failure.find(c.failure), std::string::npos) << job.failure;
    EXPECT_TRUE(WaitFor([&] { return simulator.state(i).log.size() >= c.log.size(); }));
    EXPECT_EQ(simulator.state(i).log, c.log);
    EXPECT_EQ(messages.texts(), c.messages);
  }
}

TEST(Kv41Programming, AnAbortDuringTheWaitsEndsTheJobAtOnce) {
  devsim::DeviceSimulator simulator(LoopbackConfig({ServiceDevice(DeviceKind::Mirel)}));
  ASSERT_TRUE(simulator.Start());
  ScratchFolder dir;
  WriteFileBytes(dir.File("kv41.mot"), SRecordFile({{0x20000, Pattern(0x100, 9)}}, 0x20000));
  Messages messages;
  DeviceAccess access = Access(simulator.servicePort(0), &messages);
  // A 10 s settle time against the 3 s bound below: the job only returns in time if the abort
  // breaks the wait.
  access.timings.loaderSettleMs = 10000;
  JobRecord job;
  FillKv41Job(access, "127.0.0.1", dir.File("kv41.mot"), &job);
  RecordingNotify notify;
  notify.onPos = [&](uint32_t position) {
    if (position == 25) job.Abort();
  };
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ProgramKv41Unit(access, job, notify), kJobCancelled);
  EXPECT_LT(ElapsedMs(start), 3000);
  // Nothing moves the bar after the abort.
  EXPECT_EQ(notify.positions.back(), 25u);
}

// ---------------------------------------------------------------- KV-13

TEST(Kv13Programming, SendsTheFileThroughTheParentDevice) {
  devsim::SimulatedDevice qex = ServiceDevice(DeviceKind::Qex);
  qex.units = {{2, "KV-13 1.05"}};
  devsim::DeviceSimulator simulator(LoopbackConfig({qex}));
  ASSERT_TRUE(simulator.Start());
  ScratchFolder dir;
  // Three lines, each ending in CR LF.
  WriteFileBytes(dir.File("kv13.hex"), std::string(":10000000AA\r\n:10001000BB\r\n:00000001FF\r\n"));
  Messages messages;
  DeviceAccess access = Access(simulator.servicePort(0), &messages);
  JobRecord job;
  // Unit ID 2 gives the job unit 1, which the T command carries as 01.
  ASSERT_TRUE(FillKv13Job(access, "127.0.0.1", 2, dir.File("kv13.hex"), &job));
  EXPECT_EQ(job.unit, 1u);
  RecordingNotify notify;
  EXPECT_EQ(ProgramKv13Unit(access, job, notify), kJobSucceeded) << job.failure;
  devsim::DeviceState state = simulator.state(0);
  EXPECT_EQ(state.log, std::vector<std::string>{"T 01 00000003"});
  // The unit receives the file with its line ends dropped, and the log's 00000003 is its line
  // count. The bar moves 0, 10, 20, 50.
  EXPECT_EQ(state.unitFirmware[1], ":10000000AA:10001000BB:00000001FF");
  EXPECT_EQ(notify.positions, (std::vector<uint32_t>{0, 10, 20, 50}));
  EXPECT_EQ(RebootKv13("127.0.0.1"), 1);

  JobRecord none;
  // Unit ID 0 is refused, and the record keeps its empty host.
  EXPECT_FALSE(FillKv13Job(access, "127.0.0.1", 0, dir.File("kv13.hex"), &none));
  EXPECT_TRUE(none.host.empty());
}

TEST(Kv13Programming, RefusalsFailTheJob) {
  struct Case {
    const char* name;
    devsim::DeviceFaults faults;
    uint32_t unitId;
    bool file;
    std::string failure;
    std::vector<std::string> messages;
  };
  devsim::DeviceFaults dropped, silent, refuse;
  // 0: the device drops the connection, or goes silent, at its first command.
  dropped.closeAfterCommands = 0;
  silent.silentAfterCommands = 0;
  refuse.refuse = true;
  // Unit 5 does not exist on the device, which answers NG just as a refusal does. The failure
  // shows the reply with its control bytes escaped.
  const Case cases[] = {
      {"the device says no", refuse, 2, true, "the device answered '\\x02NG\\x03'", {}},
      {"no such unit", {}, 5, true, "the device answered '\\x02NG\\x03'", {}},
      {"connection dropped", dropped, 2, true, "the device closed the connection", {}},
      {"no answer in time", silent, 2, true, "the device did not answer in time", {}},
      {"no firmware file", {}, 2, false, "Cannot load firmware file for KV-13.",
       {"Cannot load firmware file for KV-13."}},
  };
  std::vector<devsim::SimulatedDevice> devices;
  for (const Case& c : cases) {
    devsim::SimulatedDevice device = ServiceDevice(DeviceKind::Harva);
    device.units = {{2, "KV-13 1.05"}};
    device.faults = c.faults;
    devices.push_back(device);
  }
  devsim::DeviceSimulator simulator(LoopbackConfig(devices));
  ASSERT_TRUE(simulator.Start());
  ScratchFolder dir;
  // A single line ending in a bare LF.
  WriteFileBytes(dir.File("kv13.hex"), std::string(":10000000AA\n"));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    Messages messages;
    DeviceAccess access = Access(simulator.servicePort(i), &messages);
    ShortReplies(&access);
    JobRecord job;
    ASSERT_TRUE(FillKv13Job(access, "127.0.0.1", c.unitId,
                            c.file ? dir.File("kv13.hex") : dir.File("missing.hex"), &job));
    RecordingNotify notify;
    EXPECT_EQ(ProgramKv13Unit(access, job, notify), kJobFailed);
    EXPECT_NE(job.failure.find(c.failure), std::string::npos) << job.failure;
    EXPECT_EQ(messages.texts(), c.messages);
  }
}

// ---------------------------------------------------------------- dispatch

TEST(ProgrammingJobs, PrepareFillsTheRecordAndPicksTheFamilysJob) {
  devsim::SimulatedDevice harva = ServiceDevice(DeviceKind::Harva);
  harva.units = {{1, "KV-13 1.05"}};
  devsim::DeviceSimulator simulator(LoopbackConfig({harva}));
  ASSERT_TRUE(simulator.Start());
  ScratchFolder dir;
  WriteFileBytes(dir.File("tz4100_v1.002.frm"), Package({{0xC0000000, Pattern(64, 10)}}));
  WriteFileBytes(dir.File("kv13_v23.hex"), std::string(":00000001FF\r\n"));
  Messages messages;
  DeviceAccess access = Access(simulator.servicePort(0), &messages);

  Ref<IFirmwareInfo> package, unitFile;
  ASSERT_TRUE(CreateFirmwareInfoForHarva(dir.File("tz4100_v1.002.frm"), "v1.002", &package));
  ASSERT_TRUE(CreateFirmwareInfoForWrendal(dir.File("kv13_v23.hex"), "v23", &unitFile));

  JobRecord job;
  JobFunction run;
  // Unit ID 0 with the Harva family: the package job needs no unit.
  ASSERT_TRUE(PrepareProgrammingJob(access, DeviceFamily::Harva, "127.0.0.1", 0, package.get(),
                                    &job, &run));
  EXPECT_EQ(job.path, dir.File("tz4100_v1.002.frm"));
  EXPECT_EQ(job.port, simulator.servicePort(0));
  RecordingNotify notify;
  EXPECT_EQ(run(job, notify), kJobSucceeded) << job.failure;

  JobRecord unitJob;
  ASSERT_TRUE(PrepareProgrammingJob(access, DeviceFamily::Wrendal, "127.0.0.1", 1, unitFile.get(),
                                    &unitJob, &run));
  EXPECT_EQ(run(unitJob, notify), kJobSucceeded) << unitJob.failure;
  // Unit ID 1 becomes unit 00, and the one-line file gives a count of 00000001.
  EXPECT_EQ(simulator.state(0).log.back(), "T 00 00000001");

  // No file behind the firmware, no family, no unit ID: nothing to run.
  Ref<IFirmwareCol> empty;
  // The collection loads from a folder that does not exist, so its latest firmware has no file
  // behind it.
  std::vector<std::string> patterns = {"tz4100_:.frm"};
  ASSERT_TRUE(CreateFirmwareCollectionForHarva(patterns, &empty));
  empty->Load(dir.File("nowhere") + "/");
  Ref<IFirmwareInfo> none;
  ASSERT_TRUE(empty->GetLatest(&none));
  JobRecord untouched;
  EXPECT_FALSE(PrepareProgrammingJob(access, DeviceFamily::Harva, "127.0.0.1", 0, none.get(),
                                     &untouched, &run));
  EXPECT_FALSE(PrepareProgrammingJob(access, DeviceFamily::None, "127.0.0.1", 0, package.get(),
                                     &untouched, &run));
  EXPECT_FALSE(PrepareProgrammingJob(access, DeviceFamily::Wrendal, "127.0.0.1", 0,
                                     unitFile.get(), &untouched, &run));
  EXPECT_TRUE(untouched.host.empty());

  EXPECT_EQ(RebootDevice(access, DeviceFamily::Harva, "127.0.0.1"), 1);
  EXPECT_EQ(RebootDevice(access, DeviceFamily::Wrendal, "127.0.0.1"), 1);
  // With no family there is nothing to reboot, so the result is -1.
  EXPECT_EQ(RebootDevice(access, DeviceFamily::None, "127.0.0.1"), -1);
  EXPECT_TRUE(WaitFor([&] { return simulator.state(0).log.back() == "reboot"; }));
}

}  // namespace
