// The change procedure end to end against simulated devices on loopback:
// what each kind of device is sent, what the user is shown, and what the
// device took. The address dialog is played by a script over the dialogs'
// own rules.

#include "netsetup/address_change.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "framework/step_test_support.h"
#include "netsetup/address_dialog_model.h"
#include "netsetup/socket_ex.h"
#include "platform/ipv4.h"
#include "platform/scratch_folder.h"
#include "tools/devsim/device_simulator.h"

namespace wistra {
namespace {

// What the user does in the dialog: change the model, answer kIdOk or
// kIdCancel.
struct ScriptedDialog;
using UserScript = std::function<int32_t(ScriptedDialog&)>;

// Stands in for the address dialog: address calls go to an AddressDialogModel and serial calls to
// a SerialSettingsModel, so what the procedure sets and reads back follows the same rules as the
// real dialogs. By the time DoModal runs, ChangeDeviceAddress has already called SetStoredNetwork,
// SetCurrentAddress and possibly SetSerial, so the script sees the proposed address as the dialog
// would open.
struct ScriptedDialog : IAddressDialog {
  ScriptedDialog(AddressDialogForm f, UserScript u) : form(f), user(std::move(u)) {}

  void SetStoredNetwork(uint32_t network, uint32_t mask) override {
    model.SetStoredNetwork(network, mask);
  }
  void SetCurrentAddress(uint32_t address, const std::string& mac) override {
    model.SetCurrentAddress(address, mac);
  }
  // In the Advanced and WithoutSerial forms the settings are dropped, so GetSerial reports false
  // and ChangeOnCommandPort sends no set-serial command after the address change.
  void SetSerial(const SerialSettings& s) override {
    // Only the Qex form has the serial group.
    if (form == AddressDialogForm::WithSerial) serial.SetSerial(s);
  }
  // The script's return value is the dialog's result; anything other than kIdOk makes the
  // procedure return kCancelled.
  int32_t DoModal() override { return user(*this); }
  void GetNewAddress(uint32_t* address, std::string* mac) override {
    model.GetNewAddress(address, mac);
  }
  bool GetSerial(SerialSettings* s) override { return serial.GetSerial(s); }

  AddressDialogForm form;
  UserScript user;
  AddressDialogModel model;
  SerialSettingsModel serial;
};

// Records every call the procedure makes on its host instead of acting on it, so each test can
// assert on the messages shown, the forms chosen, the pauses and the neighbours forgotten.
class RecordingHost : public IChangeHost {
 public:
  explicit RecordingHost(UserScript user) : user_(std::move(user)) {}

  // Each dialog gets the host's script. The procedure owns the dialog, so `shown` dangles once
  // ChangeDeviceAddress returns.
  std::unique_ptr<IAddressDialog> CreateAddressDialog(AddressDialogForm form) override {
    forms.push_back(form);
    auto dialog = std::make_unique<ScriptedDialog>(form, user_);
    shown = dialog.get();
    return dialog;
  }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  // On counts +1 and off counts -1, so 0 at the end means every WaitCursor put the cursor back.
  void SetWaitCursor(bool on) override { waitCursor += on ? 1 : -1; }
  void ClearDeviceList() override { ++clears; }
  void ForgetNeighbour(uint32_t address) override { forgotten.push_back(FormatIpv4(address)); }
  // The pauses only add up and nothing sleeps. In the KV-41 test this gives 1000 after a refusal
  // (the restart into the loader) and 3000 after success (1000 plus 2000 after the boot command).
  void Pause(int32_t milliseconds) override { paused += milliseconds; }
  // Each call to the pump is counted, which lets a test see that sockets pumped the host while
  // they waited.
  TcpClient::Pump Pump() override { return [this] { ++pumps; }; }
  std::string SettingsPath() override { return settingsPath; }

  std::vector<AddressDialogForm> forms;
  ScriptedDialog* shown = nullptr;  // valid only inside the user script
  std::vector<std::string> messages;
  int waitCursor = 0;
  int clears = 0;
  std::vector<std::string> forgotten;
  int32_t paused = 0;
  int pumps = 0;
  std::string settingsPath;

 private:
  UserScript user_;
};

// The simulated MAC text carries dashes, while the DeviceRow built in Start takes the scan's form
// without them.
devsim::SimulatedDevice Device(devsim::DeviceKind kind, uint32_t address, const char* mac) {
  devsim::SimulatedDevice device;
  device.kind = kind;
  device.address = address;
  device.mac = mac;
  device.servicePort = 0;
  return device;
}

// A simulator playing `device` alone, started.
std::unique_ptr<devsim::DeviceSimulator> StartSimulator(const devsim::SimulatedDevice& device) {
  devsim::SimulatorConfig config;
  config.bindAddresses = {device.address};
  config.discoveryPort = 0;
  config.devices = {device};
  auto simulator = std::make_unique<devsim::DeviceSimulator>(config);
  RequireStep(simulator->Start());
  return simulator;
}

// The user types a host octet and presses "&Change".
UserScript TypeHostOctet(const char* octet, std::string* seen = nullptr) {
  return [octet, seen](ScriptedDialog& dialog) {
    if (seen) {
      *seen = FormatIpv4(dialog.model.newIp) + (dialog.serial.hasSerial ? " serial " + dialog.serial.baudText + "," + dialog.serial.bitsText + "," + dialog.serial.parityText : "");
    }
    // SetNewHostOctet accepts only 1 to 254, so the octets the tests type ("77", "9") must pass.
    EXPECT_TRUE(dialog.model.SetNewHostOctet(octet));
    return kIdOk;
  };
}

class AddressChange : public ::testing::Test {
 protected:
  // Starts the simulator with one device and returns the row the scan
  // would have shown for it.
  DeviceRow Start(const devsim::SimulatedDevice& device, DeviceKind kind, const char* mac) {
    // The command port and the loader port both point at the simulator's one service port, so
    // either change path reaches the device.
    simulator_ = StartSimulator(device);
    options_.commandPort = options_.loaderPort = simulator_->servicePort(0);
    // The row's kind is given apart from the simulated kind: the KV-41 test plays its device with
    // a Mirel simulation.
    return DeviceRow{kind, device.address, mac};
  }

  // The device's log once it holds `count` entries: the last command may
  // still be on its way when the procedure returns, since nothing answers it.
  // The connections are counted apart, as the device may take the next one
  // before it reads the last commands of the one before.
  std::vector<std::string> Commands(size_t count, int* connections = nullptr) const {
    // The log is polled until it holds `count` commands or 2 s have passed. After the deadline the
    // current log is returned, so a shortfall shows as a failed comparison rather than a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::vector<std::string> commands;
    for (;;) {
      commands.clear();
      int connects = 0;
      // Each pass reads the log again from the start. "connect" lines only add to the count.
      for (const std::string& line : simulator_->state(0).log) {
        if (line == "connect") {
          ++connects;
        } else {
          commands.push_back(line);
        }
      }
      if (connections) *connections = connects;
      // A count of 0 returns at once; this is used to check that nothing more arrived after a
      // wait.
      if (commands.size() >= count || std::chrono::steady_clock::now() > deadline) return commands;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  devsim::DeviceState State() const { return simulator_->state(0); }

  std::unique_ptr<devsim::DeviceSimulator> simulator_;
  ChangeOptions options_;
};

TEST_F(AddressChange, QexGetsTheNewAddressAndItsOwnSerialSettingsBackThenReboots) {
  struct Case {
    const char* version;
    const char* serial;
    bool takesAddressAlone;
    std::string shown;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      // From firmware 3788 on the serial settings are asked and sent back.
      {"  3788\n  3788\n", "9600,7,E", true, "192.168.0.2 serial 9600,7,Even",
       {"V", "GSer", "n C0A8004D", "SSer9600,7,E", "reboot"}},
      {"  3787\n  3787\n", "9600,7,E", true, "192.168.0.2", {"V", "n C0A8004D", "reboot"}},
      // Firmware that takes the address only with a MAC address: the MAC
      // form follows, with the device's own MAC address.
      {"  3787\n  3787\n", "", false, "192.168.0.2",
       {"V", "n C0A8004D", "N AABBCC123456 C0A8004D", "reboot"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    devsim::SimulatedDevice device = Device(devsim::DeviceKind::Qex, Ipv4(127, 0, 0, 2), "AA-BB-CC-12-34-56");
    device.versionRecords = c.version;
    device.serialSettings = c.serial;
    device.takesAddressAlone = c.takesAddressAlone;
    DeviceRow row = Start(device, DeviceKind::Qex, "AABBCC123456");

    std::string seen;
    RecordingHost host(TypeHostOctet("77", &seen));
    // Only row 0 exists and it is selected, so the duplicate check passes.
    EXPECT_EQ(ChangeDeviceAddress({row}, 0, host, options_), ChangeOutcome::kChanged);
    EXPECT_EQ(host.forms, std::vector<AddressDialogForm>{AddressDialogForm::WithSerial});
    EXPECT_EQ(seen, c.shown);
    EXPECT_EQ(host.messages, std::vector<std::string>{kChangeSuccessMessage});
    EXPECT_EQ(Commands(c.log.size()), c.log);
    EXPECT_EQ(State().newAddress, Ipv4(192, 168, 0, 77));
    // The command-port path leaves the device list alone, and both WaitCursor scopes have ended.
    EXPECT_EQ(host.clears, 0);
    EXPECT_EQ(host.waitCursor, 0);
  }
}

TEST_F(AddressChange, AdvancedModeSendsTheTypedMacWithTheAddress) {
  devsim::SimulatedDevice device = Device(devsim::DeviceKind::Harva, Ipv4(127, 0, 0, 3), "AA-BB-CC-12-34-56");
  device.versionRecords = "  1234\n  1234\n";
  DeviceRow row = Start(device, DeviceKind::Harva, "AABBCC123456");
  options_.advanced = true;
  RecordingHost host([](ScriptedDialog& dialog) {
    dialog.model.newIp = Ipv4(10, 20, 30, 40);
    dialog.model.newMac[5] = "ab";
    return kIdOk;
  });
  EXPECT_EQ(ChangeDeviceAddress({row}, 0, host, options_), ChangeOutcome::kChanged);
  EXPECT_EQ(host.forms, std::vector<AddressDialogForm>{AddressDialogForm::Advanced});
  EXPECT_EQ(Commands(3), (std::vector<std::string>{"V", "N AABBCC1234ab 0A141E28", "reboot"}));
  EXPECT_EQ(State().newMac, "AABBCC1234ab");
}

// takesAddressAlone is false and refuse is set, so both the "n" and the "N" forms are refused. In
// the second case the serial settings are still sent and accepted, but ok stays false.
TEST_F(AddressChange, RefusedChangeIsReportedAndNotFollowedByAReboot) {
  struct Case {
    bool refuse;
    const char* version;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {true, "  3787\n  3787\n", {"V", "n C0A8004D", "N AABBCC123456 C0A8004D"}},
      // The serial settings are taken but the address is not: still no
      // success, and the device keeps running as it is.
      {true, "  3788\n  3788\n", {"V", "GSer", "n C0A8004D", "N AABBCC123456 C0A8004D", "SSer38400,8,N"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    devsim::SimulatedDevice device = Device(devsim::DeviceKind::Qex, Ipv4(127, 0, 0, 4), "AA-BB-CC-12-34-56");
    device.versionRecords = c.version;
    device.takesAddressAlone = false;
    device.faults.refuse = c.refuse;
    DeviceRow row = Start(device, DeviceKind::Qex, "AABBCC123456");
    RecordingHost host(TypeHostOctet("77"));
    EXPECT_EQ(ChangeDeviceAddress({row}, 0, host, options_), ChangeOutcome::kNotAccepted);
    EXPECT_EQ(host.messages, std::vector<std::string>{kChangeErrorMessage});
    EXPECT_EQ(Commands(c.log.size()), c.log);
    // Nothing follows: no reboot.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Commands(0), c.log);
  }
}

TEST_F(AddressChange, Kv41IsChangedThroughItsLoaderAndTheListCleared) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refused" : "taken");
    devsim::SimulatedDevice device = Device(devsim::DeviceKind::Mirel, Ipv4(127, 0, 0, 5), "02-4B-7E-00-00-09");
    device.faults.refuse = refuse;
    DeviceRow row = Start(device, DeviceKind::Kv41, "024B7E000009");
    RecordingHost host(TypeHostOctet("9"));
    EXPECT_EQ(ChangeDeviceAddress({row}, 0, host, options_),
              refuse ? ChangeOutcome::kNotAccepted : ChangeOutcome::kChanged);
    EXPECT_EQ(host.forms, std::vector<AddressDialogForm>{AddressDialogForm::WithoutSerial});
    std::vector<std::string> log = {"AC", "P", "AC", "N 024B7E000009 C0A80009"};
    if (!refuse) log.push_back("B00000000");
    int connections = 0;
    EXPECT_EQ(Commands(log.size(), &connections), log);
    EXPECT_EQ(connections, 2);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{refuse ? kChangeErrorMessage : kChangeSuccessMessage});
    EXPECT_EQ(host.clears, 1);
    EXPECT_EQ(host.forgotten, (std::vector<std::string>{"127.0.0.5", "192.168.0.9"}));
    EXPECT_EQ(host.paused, refuse ? 1000 : 3000);
  }
}

TEST_F(AddressChange, DuplicateAddressSendsNothing) {
  devsim::SimulatedDevice device = Device(devsim::DeviceKind::Qex, Ipv4(127, 0, 0, 6), "00-0A-35-00-00-01");
  DeviceRow row = Start(device, DeviceKind::Qex, "000A35000001");
  DeviceRow other{DeviceKind::Kv41, Ipv4(127, 0, 0, 7), "000A35000002"};
  for (int32_t selected : {0, 1, 2}) {
    RecordingHost host(TypeHostOctet("77"));
    EXPECT_EQ(ChangeDeviceAddress({row, other, row}, selected, host, options_),
              selected == 1 ? ChangeOutcome::kNoConnection : ChangeOutcome::kDuplicateAddress);
    if (selected != 1) {
      EXPECT_EQ(host.messages, std::vector<std::string>{kDuplicateAddressMessage});
    }
  }
  // Nothing at all reached the simulated device, not even a connection.
  EXPECT_TRUE(State().log.empty());
  RecordingHost host(TypeHostOctet("77"));
  // -1 is rejected by the index check before any dialog is created.
  EXPECT_EQ(ChangeDeviceAddress({row}, -1, host, options_), ChangeOutcome::kNothingSelected);
}

TEST_F(AddressChange, CancelSendsNoChangeAndTheStoredNetworkIsProposed) {
  ScratchFolder folder;
  const std::string settings = folder.File("Settings.xml");
  std::ofstream(settings) << "<Settings><IPAddress><NetworkAddress>172.16</NetworkAddress>"
                             "</IPAddress></Settings>";

  devsim::SimulatedDevice device = Device(devsim::DeviceKind::Qex, Ipv4(127, 0, 0, 8), "00-0A-35-00-00-01");
  device.versionRecords = "  3788\n  3788\n";
  DeviceRow row = Start(device, DeviceKind::Qex, "000A35000001");
  std::string proposed;
  RecordingHost host([&](ScriptedDialog& dialog) {
    proposed = FormatIpv4(dialog.model.newIp);
    return kIdCancel;
  });
  host.settingsPath = settings;
  EXPECT_EQ(ChangeDeviceAddress({row}, 0, host, options_), ChangeOutcome::kCancelled);
  EXPECT_EQ(proposed, "172.16.0.8");
  // The version and serial reads happen before the dialog opens, so they are in the log even
  // though the user cancels. Nothing follows them.
  EXPECT_EQ(Commands(2), (std::vector<std::string>{"V", "GSer"}));
}

// The device answers nothing, so the version reads as 0 and the dialog gets no serial settings.
// The change commands then get no acknowledgement. The short time-out keeps each silent receive
// brief.
TEST_F(AddressChange, SilentDeviceGivesNoSerialSettingsAndNoChange) {
  devsim::SimulatedDevice device = Device(devsim::DeviceKind::Qex, Ipv4(127, 0, 0, 9), "00-0A-35-00-00-01");
  device.versionRecords = "  3788\n  3788\n";
  device.faults.silentAfterCommands = 0;
  DeviceRow row = Start(device, DeviceKind::Qex, "000A35000001");
  options_.receiveTimeoutMs = 500;
  bool serialShown = true;
  RecordingHost host([&](ScriptedDialog& dialog) {
    serialShown = dialog.serial.hasSerial;
    return dialog.model.SetNewHostOctet("77") ? kIdOk : kIdCancel;
  });
  EXPECT_EQ(ChangeDeviceAddress({row}, 0, host, options_), ChangeOutcome::kNotAccepted);
  EXPECT_FALSE(serialShown);
  EXPECT_EQ(host.messages, std::vector<std::string>{kChangeErrorMessage});
  // The silent waits went through the host's pump.
  EXPECT_GT(host.pumps, 0);
}

TEST_F(AddressChange, DeviceThatStreamsWithoutTheTerminatorEndsInAnError) {
  struct Case {
    const char* what;
    uint32_t streamAfter;
    std::vector<std::string> log;
  };
  // Once a device streams, the expected logs record no further commands. So each log ends where
  // the stream began: at once in the first case, and after "V" and "GSer" in the second.
  const Case cases[] = {
      // The version answer never ends: no serial settings, and the change
      // commands get the stream back.
      {"version", 0, {}},
      // The set-serial answer never ends.
      {"set serial", 2, {"V", "GSer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    devsim::SimulatedDevice device = Device(devsim::DeviceKind::Qex, Ipv4(127, 0, 0, 12), "02-4B-7E-00-00-01");
    device.versionRecords = "  3788\n  3788\n";
    device.faults.streamAfterCommands = c.streamAfter;
    DeviceRow row = Start(device, DeviceKind::Qex, "024B7E000001");
    bool serialShown = false;
    RecordingHost host([&](ScriptedDialog& dialog) {
      serialShown = dialog.serial.hasSerial;
      return dialog.model.SetNewHostOctet("77") ? kIdOk : kIdCancel;
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ChangeDeviceAddress({row}, 0, host, options_), ChangeOutcome::kNotAccepted);
    // Well inside the time bound: the byte bound ends each read.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
    // Serial settings reach the dialog only when the version and serial answers came before the
    // stream.
    EXPECT_EQ(serialShown, c.streamAfter > 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{kChangeErrorMessage});
    EXPECT_EQ(Commands(c.log.size()), c.log);
    // The device never took a new address.
    EXPECT_FALSE(State().newAddress.has_value());
  }
}

TEST_F(AddressChange, DeviceThatTakesNoConnection) {
  devsim::SimulatedDevice device = Device(devsim::DeviceKind::Qex, Ipv4(127, 0, 0, 10), "00-0A-35-00-00-01");
  // The device gets no service port, and the existing comment's port is used instead.
  device.servicePort.reset();
  DeviceRow row = Start(device, DeviceKind::Qex, "000A35000001");
  // A port nothing listens on at that address.
  options_.commandPort = simulator_->discoveryPort();
  RecordingHost host(TypeHostOctet("77"));
  EXPECT_EQ(ChangeDeviceAddress({row}, 0, host, options_), ChangeOutcome::kNoConnection);
  // The dialog was still shown, because the connection is tried only after it closes.
  // kNoConnection shows no message.
  EXPECT_EQ(host.forms.size(), 1u);
  EXPECT_TRUE(host.messages.empty());
}

// A connection on which nothing is sent stays silent, so Receive returns 0 bytes once its time-out
// runs out: near 3000 ms, within the window asserted below.
TEST(SocketEx, ReceiveOnASilentConnectionGivesUpAfterItsTimeOut) {
  devsim::SimulatedDevice device = Device(devsim::DeviceKind::Qex, Ipv4(127, 0, 0, 11), "00-0A-35-00-00-01");
  std::unique_ptr<devsim::DeviceSimulator> simulator = StartSimulator(device);

  CSocketEx socket(3000);
  EXPECT_EQ(socket.retryCount(), 6);
  ASSERT_TRUE(socket.Create());
  ASSERT_TRUE(socket.Connect(device.address, simulator->servicePort(0)));
  uint8_t buffer[8];
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(socket.Receive(buffer), 0);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(2900));
  EXPECT_LE(waited, std::chrono::milliseconds(3600));
}

// A peer on loopback that sends one byte every `intervalMs` until the
// connection ends, never the terminator.
class TricklingPeer {
 public:
  // Binding to port 0 lets the system pick a free port, which getsockname reads back. If any step
  // fails, port_ stays 0 and no thread starts; the test checks this with ASSERT_NE.
  explicit TricklingPeer(int32_t intervalMs) : intervalMs_(intervalMs) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(Ipv4(127, 0, 0, 1));
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  // stop_ ends the send loop, and the shutdown is there for a Run still blocked in accept. The
  // thread is joined before the listener is closed, so Run never uses a closed descriptor.
  ~TricklingPeer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  uint16_t port() const { return port_; }

 private:
  void Run() {
    int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a signal, so the loop
    // ends once the client goes away.
    while (!stop_ && ::send(fd, "x", 1, MSG_NOSIGNAL) == 1) {
      std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs_));
    }
    ::close(fd);
  }

  int32_t intervalMs_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(SocketEx, ReadUntilGivesUpOnAPeerThatNeverSendsTheTerminator) {
  // A stream ends the read after the byte bound, long before the time bound.
  devsim::SimulatedDevice device = Device(devsim::DeviceKind::Qex, Ipv4(127, 0, 0, 13), "02-4B-7E-00-00-01");
  device.faults.streamAfterCommands = 0;
  std::unique_ptr<devsim::DeviceSimulator> simulator = StartSimulator(device);
  {
    CSocketEx socket(3000);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect(device.address, simulator->servicePort(0)));
    socket.Send(VersionCommand());
    std::array<uint8_t, 50> buffer{};
    auto start = std::chrono::steady_clock::now();
    // The stream fills all 50 bytes without a newline, and ReadUntil returns the full buffer size.
    EXPECT_EQ(ReadUntil(socket, buffer, '\n'), buffer.size());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(buffer.back(), 'x');
  }

  // A trickle of bytes, each well within the receive time-out, ends the read
  // after the socket's longest silent receive: 2 waits of 500 ms here.
  TricklingPeer peer(40);
  ASSERT_NE(peer.port(), 0);
  CSocketEx socket(500);
  ASSERT_TRUE(socket.Create());
  ASSERT_TRUE(socket.Connect(Ipv4(127, 0, 0, 1), peer.port()));
  std::array<uint8_t, 50> buffer{};
  auto start = std::chrono::steady_clock::now();
  size_t n = ReadUntil(socket, buffer, '\n');
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(1000));
  EXPECT_LE(waited, std::chrono::milliseconds(1600));
  // At one byte every 40 ms, about 25 bytes a second arrive, so the 50-byte buffer is not full
  // when the time bound ends the read.
  EXPECT_GE(n, 10u);
  EXPECT_LE(n, 30u);
}

}  // namespace
}  // namespace wistra
