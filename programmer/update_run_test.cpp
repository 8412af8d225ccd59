// The Update over the device list's rows without a window: the jobs run on a
// worker thread of the test against simulated devices on loopback, with the
// firmware of a scratch folder.

#include "programmer/update_run.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "programmer/pennock_test_support.h"
#include "programmer/protocol/device_test_support.h"

namespace {

using namespace devicetest;
using devsim::DeviceKind;

// A TCP port free on loopback now, for devices that share one.
uint16_t FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof local;
  uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
    port = ntohs(local.sin_port);
  }
  ::close(fd);
  return port;
}

class RowsHost : public IDeviceRowsHost {
 public:
  void EnableUpdate(bool on) override { updateEnabled = on; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void SetWaitCursor(bool) override {}

  bool updateEnabled = false;
  std::vector<std::string> messages;
};

// Plays the progress dialog and the user: each job runs on a worker of its
// own; the user aborts job number `abortJob` (from 1) once it reports, and
// answers the reboot question with `rebootAnswer`.
class ScriptedUser : public IUpdateRunHost {
 public:
  int32_t RunProgressJob(JobRecord& job, const JobFunction& function) override {
    jobs.push_back(job.host);
    RecordingNotify notify;
    if (jobs.size() == abortJob) notify.onPos = [&job](uint32_t) { job.Abort(); };
    int32_t result = kJobFailed;
    std::thread worker([&] { result = function(job, notify); });
    worker.join();
    return result;
  }
  bool Confirm(const std::string& text) override {
    questions.push_back(text);
    return rebootAnswer;
  }
  void SetWaitCursor(bool on) override { waitCursor += on ? 1 : -1; }
  void Wait(int32_t milliseconds) override { waits.push_back(milliseconds); }

  size_t abortJob = 0;
  bool rebootAnswer = true;
  std::vector<std::string> jobs;
  std::vector<std::string> questions;
  std::vector<int32_t> waits;
  int waitCursor = 0;
};

// Firmware that every family's job programs; the devices run older.
const std::vector<std::string> kFiles = {"qex_v1.002.frm", "tz4100_v1.002.frm", "kv41_v1.200.mot",
                                         "kv13_v1.06.hex"};
std::map<std::string, std::string> FirmwareContents() {
  auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
  return {{"qex_v1.002.frm", text(Package({{0x60020000, Pattern(0x100, 1)}}))},
          {"tz4100_v1.002.frm", text(Package({{0xC0020000, Pattern(0x100, 2)}}))},
          {"kv41_v1.200.mot", SRecordFile({{0x20000, Pattern(0x100, 3)}}, 0x20000)},
          {"kv13_v1.06.hex", ":10000000AA\r\n:00000001FF\r\n"}};
}

// A row of the run: a device on loopback, or a KV-13 unit of the row before.
struct RowPlan {
  RowPlan(DeviceKind k, bool u = false, bool c = true, devsim::DeviceFaults f = {})
      : kind(k), unit(u), checked(c), faults(std::move(f)) {}
  DeviceKind kind;
  bool unit;     // a KV-13 unit of the last device row
  bool checked;  // as the user leaves it
  devsim::DeviceFaults faults;
};

// The devices and their rows, in order: the n-th device row has the address
// 127.0.0.(60 + n); KV-13 units get ID 2.
class UpdateFixture {
 public:
  explicit UpdateFixture(const std::vector<RowPlan>& plans)
      : folder_(kFiles, FirmwareContents()),
        commandPort_(FreeLoopbackPort()),
        loaderPort_(FreeLoopbackPort()) {
    devsim::SimulatorConfig config;
    config.bindAddresses = {Ipv4(127, 0, 0, 1)};
    config.discoveryPort = 0;
    for (const RowPlan& plan : plans) {
      if (plan.unit) {
        config.devices.back().units.push_back({2, "KV-13 1.05"});
        config.devices.back().faults = plan.faults;
        continue;
      }
      devsim::SimulatedDevice device;
      device.kind = plan.kind;
      device.address = Ipv4(127, 0, 0, static_cast<uint8_t>(60 + config.devices.size()));
      device.servicePort = plan.kind == DeviceKind::Mirel ? loaderPort_ : commandPort_;
      device.faults = plan.faults;
      config.devices.push_back(device);
    }
    simulator_ = std::make_unique<devsim::DeviceSimulator>(config);
    started_ = simulator_->Start();

    access_ = Access(commandPort_, &messages_);
    access_.loaderPort = loaderPort_;
    rows_ = std::make_unique<DeviceRows>(list_, folder_.collections(), access_, rowsHost_);
    SetUpDeviceListColumns(list_, 1, 1);
    CTreeListItem* device = nullptr;
    size_t index = 0;
    for (const RowPlan& plan : plans) {
      CTreeListItem* row = nullptr;
      if (plan.unit) {
        rows_->AddAttachedUnitRow(Address(index - 1), 2, "1.05");
        row = list_.GetChildItem(device);
      } else {
        const DeviceFamily family = plan.kind == DeviceKind::Qex     ? DeviceFamily::Qex
                                    : plan.kind == DeviceKind::Harva ? DeviceFamily::Harva
                                                                     : DeviceFamily::Mirel;
        rows_->AddDeviceRow(family, Address(index),
                            family == DeviceFamily::Mirel ? std::optional<std::string>("v1.100") : std::nullopt);
        row = device = list_.GetItemByIndex(list_.GetCount() - 1);
        ++index;
      }
      list_.SetCheck(row, plan.checked);
      rowList_.push_back(row);
    }
    rows_->UpdateButtonState();
  }

  bool started() const { return started_ && commandPort_ && loaderPort_; }
  static std::string Address(size_t device) { return "127.0.0." + std::to_string(60 + device); }

  void Run(ScriptedUser& user) {
    // The device logs begin with the run.
    baseline_.clear();
    for (size_t i = 0; i < DeviceCount(); ++i) baseline_.push_back(simulator_->state(i).log.size());
    UpdateRun run(list_, *rows_, access_, user);
    run.Run();
  }

  std::vector<std::string> Statuses() const {
    std::vector<std::string> statuses;
    for (const CTreeListItem* row : rowList_) statuses.push_back(list_.GetItemText(row, 4));
    return statuses;
  }
  std::vector<int32_t> Checks() const {
    std::vector<int32_t> checks;
    for (const CTreeListItem* row : rowList_) checks.push_back(list_.GetCheck(row));
    return checks;
  }
  // What device `i` was told during the run.
  std::vector<std::string> Log(size_t i) const {
    std::vector<std::string> log = simulator_->state(i).log;
    return std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(baseline_.at(i)), log.end());
  }
  devsim::DeviceState State(size_t i) const { return simulator_->state(i); }
  bool updateEnabled() const { return rowsHost_.updateEnabled; }
  const CTreeListCore& list() const { return list_; }

 private:
  size_t DeviceCount() const {
    size_t n = 0;
    for (const CTreeListItem* row : rowList_) n += list_.GetParentItem(const_cast<CTreeListItem*>(row)) ? 0 : 1;
    return n;
  }

  FirmwareFolder folder_;
  uint16_t commandPort_;
  uint16_t loaderPort_;
  std::unique_ptr<devsim::DeviceSimulator> simulator_;
  bool started_ = false;
  Messages messages_;
  DeviceAccess access_;
  CTreeListCore list_;
  RowsHost rowsHost_;
  std::unique_ptr<DeviceRows> rows_;
  std::vector<CTreeListItem*> rowList_;
  std::vector<size_t> baseline_;
};

bool Has(const std::vector<std::string>& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

TEST(UpdateRun, AFailedRowLetsTheNextRunAndHoldsBackTheReboot) {
  devsim::DeviceFaults refuse;
  refuse.refuse = true;
  UpdateFixture fixture({{DeviceKind::Qex, false, true, refuse}, {DeviceKind::Qex}});
  ASSERT_TRUE(fixture.started());
  ScriptedUser user;
  fixture.Run(user);
  EXPECT_EQ(fixture.Statuses(), (std::vector<std::string>{"failed", "successful"}));
  EXPECT_EQ(user.jobs, (std::vector<std::string>{"127.0.0.60", "127.0.0.61"}));
  EXPECT_EQ(fixture.State(1).flashRecords.at(0x60020000), Pattern(0x100, 1));
  EXPECT_TRUE(user.questions.empty());
  EXPECT_FALSE(Has(fixture.Log(1), "reboot"));
  // Nothing was rebooted, so both rows stay checked for another try.
  EXPECT_EQ(fixture.Checks(), (std::vector<int32_t>{1, 1}));
  EXPECT_TRUE(fixture.updateEnabled());
}

TEST(UpdateRun, AnAbortCancelsEveryLaterRowWithoutTouchingIt) {
  UpdateFixture fixture({{DeviceKind::Qex}, {DeviceKind::Mirel}});
  ASSERT_TRUE(fixture.started());
  ScriptedUser user;
  user.abortJob = 1;
  fixture.Run(user);
  EXPECT_EQ(fixture.Statuses(), (std::vector<std::string>{"cancelled", "cancelled"}));
  EXPECT_EQ(user.jobs, std::vector<std::string>{"127.0.0.60"});
  // The KV-41 unit never saw a connection.
  EXPECT_TRUE(fixture.Log(1).empty());
  EXPECT_TRUE(user.questions.empty());
}

TEST(UpdateRun, AllSuccessfulOffersTheRebootOfTheCheckedRows) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    UpdateFixture fixture({{DeviceKind::Qex}, {DeviceKind::Harva}, {DeviceKind::Mirel}});
    ASSERT_TRUE(fixture.started());
    ScriptedUser user;
    user.rebootAnswer = ok;
    fixture.Run(user);
    EXPECT_EQ(fixture.Statuses(), (std::vector<std::string>{"successful", "successful", "successful"}));
    EXPECT_EQ(user.questions, std::vector<std::string>{kRebootPrompt});
    EXPECT_EQ(fixture.State(1).flashRecords.at(0xC0020000), Pattern(0x100, 2));
    EXPECT_TRUE(WaitFor([&] { return Has(fixture.Log(1), "D"); }));
    if (ok) {
      EXPECT_TRUE(WaitFor([&] { return Has(fixture.Log(0), "reboot") && Has(fixture.Log(1), "reboot") &&
                                       Has(fixture.Log(2), "B00000000"); }));
      EXPECT_EQ(fixture.Checks(), (std::vector<int32_t>{0, 0, 0}));
      EXPECT_FALSE(fixture.updateEnabled());
      EXPECT_EQ(user.waits, std::vector<int32_t>{ShortTimings().afterRebootMs});
      EXPECT_EQ(user.waitCursor, 0);
      // The unit left its loader for the new firmware.
      EXPECT_TRUE(WaitFor([&] { return !fixture.State(2).inLoader; }));
    } else {
      EXPECT_FALSE(Has(fixture.Log(0), "reboot"));
      EXPECT_EQ(fixture.Checks(), (std::vector<int32_t>{1, 1, 1}));
      EXPECT_TRUE(user.waits.empty());
    }
  }
}

TEST(UpdateRun, AUnitUnderAnUncheckedDeviceGoesThroughItsParent) {
  UpdateFixture fixture({{DeviceKind::Qex, false, false}, {DeviceKind::Qex, true}});
  ASSERT_TRUE(fixture.started());
  ScriptedUser user;
  fixture.Run(user);
  EXPECT_EQ(fixture.Statuses(), (std::vector<std::string>{"skipped", "successful"}));
  EXPECT_EQ(user.jobs, std::vector<std::string>{"127.0.0.60"});
  EXPECT_EQ(fixture.Log(0), std::vector<std::string>{"T 01 00000002"});
  EXPECT_EQ(fixture.State(0).unitFirmware.at(1), ":10000000AA:00000001FF");
  // The unit's reboot sends nothing and the unchecked parent is left alone.
  EXPECT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(fixture.Log(0), std::vector<std::string>{"T 01 00000002"});
  EXPECT_EQ(fixture.Checks(), (std::vector<int32_t>{0, 0}));
}

TEST(UpdateRun, AnUncheckedHarvaDeviceStillEndsItsUpdate) {
  UpdateFixture fixture({{DeviceKind::Harva, false, false}, {DeviceKind::Qex}});
  ASSERT_TRUE(fixture.started());
  ScriptedUser user;
  user.rebootAnswer = false;
  fixture.Run(user);
  EXPECT_EQ(fixture.Statuses(), (std::vector<std::string>{"skipped", "successful"}));
  EXPECT_TRUE(WaitFor([&] { return !fixture.Log(0).empty(); }));
  EXPECT_EQ(fixture.Log(0), std::vector<std::string>{"D"});
}

// A device that closes the connection in the middle of a job failed the
// row; only the user's abort cancels. The next row still runs, and no
// half-programmed device is offered a reboot.
TEST(UpdateRun, ADeviceThatClosesMidJobFailsItsRowOnly) {
  devsim::DeviceFaults midProgramming, beforeGreeting, beforeAnswer;
  midProgramming.closeAfterCommands = 2;  // the version query, one staging write, then the flash
  beforeGreeting.closeBeforeGreetingOn = 2;  // the unit's loader, after the switch
  beforeAnswer.closeAfterCommands = 0;       // every command, the unit's firmware too
  struct Case {
    const char* name;
    std::vector<RowPlan> rows;
    std::vector<std::string> statuses;
  };
  const Case cases[] = {
      {"a Qex mid-programming", {{DeviceKind::Qex, false, true, midProgramming}, {DeviceKind::Qex}},
       {"failed", "successful"}},
      {"a KV-41 before its greeting", {{DeviceKind::Mirel, false, true, beforeGreeting}, {DeviceKind::Qex}},
       {"failed", "successful"}},
      {"a KV-13's parent before its answer",
       {{DeviceKind::Qex, false, false}, {DeviceKind::Qex, true, true, beforeAnswer}, {DeviceKind::Qex}},
       {"skipped", "failed", "successful"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateFixture fixture(c.rows);
    ASSERT_TRUE(fixture.started());
    ScriptedUser user;
    fixture.Run(user);
    EXPECT_EQ(fixture.Statuses(), c.statuses);
    EXPECT_EQ(fixture.State(1).flashRecords.count(0x60020000), 1u);
    EXPECT_TRUE(user.questions.empty());
  }
}

}  // namespace
