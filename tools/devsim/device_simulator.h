#pragma once
// Stand-ins for Velmira devices on a test network. One simulator plays any
// number of devices, each with its own address, on one discovery socket; it
// answers "Scan" as Qex processors, Harva devices and KV-41 units do and
// "nacS" with the list of KV-13 units attached to a Qex or Harva device.
//
// The replies are written here from the devices' side of the protocol and
// share no code with the programs under test. Replies leave from the device's
// own address, so that address must be one the simulator's host owns (any
// 127.x.y.z on loopback, or an address given to the namespace's interface).
//
// A device can also take TCP connections at its own address: Qex
// processors and Harva devices on their command port, KV-41 units on their
// loader port (device_services.h plays their side). The simulator runs its
// own thread around a poll loop over all its endpoints.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

enum class DeviceKind { Qex, Harva, Mirel };

struct AttachedUnit {
  uint32_t id = 0;
  std::string text;  // the quoted part of the entry, "KV-13 1.05"
};

enum class ReplyChecksum { kRight, kNone, kWrong };

// Ways a device misbehaves on its TCP service, for the refusal paths.
struct DeviceFaults {
  // Commands are counted over all connections of the device. After this
  // many the device drops the connection on the next one.
  std::optional<uint32_t> closeAfterCommands;
  // After this many the device takes commands but does nothing and answers
  // nothing.
  std::optional<uint32_t> silentAfterCommands;
  // Qex and Harva: flash programming answered "PNG", KV-13 firmware
  // 0x02 "NG" 0x03, new addresses 0x02 "nNG" 0x03 or "NNG" (the serial
  // settings are still taken); KV-41:
  // erases, flash copies and new settings answered "FAILURE!!!".
  bool refuse = false;
  // Qex and Harva: the checksum digits that end the replies to the flash
  // programming (devices of either kind are in the field), and text that
  // some firmware sends after a reply's fields, before the digits.
  ReplyChecksum replyChecksum = ReplyChecksum::kRight;
  const char* replyExtra = "";
  // Qex and Harva: progress replies with four digits instead of eight.
  bool shortProgress = false;
  // KV-41: the unit drops its n-th connection (counted from 1 over all
  // connections) before it sends the greeting.
  std::optional<uint32_t> closeBeforeGreetingOn;
  // After this many commands the device answers the next one with bytes
  // that never end and never hold a line feed, 0x03 or 0; it takes no
  // further command on that connection.
  std::optional<uint32_t> streamAfterCommands;
};

// What a device's TCP service did, for the tests to check.
struct DeviceState {
  // One line per command taken, in order: "V", "W 08C00000 8000",
  // "P 08C00000 60020000 00010001", "reboot", "D", "T 00 00000003";
  // KV-41: "connect", "AC", "P", "E0A", "W 00210000 8000",
  // "F 00210000 00020000 00008000", "B00000000".
  std::vector<std::string> log;
  // Qex and Harva: each programmed record by flash destination.
  std::map<uint32_t, std::vector<uint8_t>> flashRecords;
  // KV-13 firmware passed on: the body by unit number.
  std::map<uint32_t, std::string> unitFirmware;
  // KV-41: the whole flash (0x80000 bytes, 0xFF where erased; a write can
  // only clear bits), and whether the unit runs its loader.
  std::vector<uint8_t> flash;
  bool inLoader = false;
  // Frames whose checksum did not match (the device ignored them).
  uint32_t badFrames = 0;
  // Settings changed through the settings commands ("GSer", "SSer...",
  // "n...", "N..." on the command port, "N..." on the loader port), logged
  // as "GSer", "SSer9600,7,E", "n C0A80025", "N 024B7E010203 C0A80025".
  // The address and MAC take effect at the next start, so the device keeps
  // answering at its old address.
  std::string serialSettings;
  std::optional<uint32_t> newAddress;
  std::string newMac;  // twelve hexadecimal digits as sent
};

struct SimulatedDevice {
  DeviceKind kind = DeviceKind::Qex;
  uint32_t address = 0;  // host order
  // A locally administered prefix that no program under test has any reason
  // to know, so a test sees whether a device's own prefix is carried over.
  std::string mac = "02-4B-7E-00-00-01";
  // KV-41 only: what follows the MAC, ":v1.20" or ":build  42"; the reply
  // ends with one more byte after it, as the units send.
  std::string tail;
  // Qex and Harva only: answered to "nacS".
  std::vector<AttachedUnit> units;
  // False: the device hears "Scan" but does not answer it.
  bool answersScan = true;

  // The TCP service at the device's address: the command port for Qex and
  // Harva, the loader port for KV-41. 0: a port the system picks (see
  // DeviceSimulator::servicePort). Unset: the device takes no connections.
  std::optional<uint16_t> servicePort;
  // Qex and Harva: the answer to the version query, records of six
  // characters and a line feed.
  std::string versionRecords = "  1234\n";
  // Qex and Harva: the serial settings "GSer" reports, "38400,8,N".
  std::string serialSettings = "38400,8,N";
  // Qex and Harva: false for firmware that takes a new address only
  // together with a MAC address ("n..." is refused, "N..." taken).
  bool takesAddressAlone = true;
  // KV-41: the greeting at the start of each connection.
  std::string greeting = "KV41LD";
  // KV-41: the flash before the test; 0xFF when empty.
  std::vector<uint8_t> flash;
  DeviceFaults faults;
};

// The reply to "Scan": 0x02, the tag, address, ':', MAC and the tail.
std::vector<uint8_t> ScanReply(const SimulatedDevice& device);
// The reply to "nacS": 0x02, "XEQ", address, ':', MAC and one
// ":<id> '<text>'" per unit. Nothing for a KV-41 unit.
std::optional<std::vector<uint8_t>> AttachedUnitReply(const SimulatedDevice& device);

struct SimulatorConfig {
  // One discovery socket per address, all on one port; 0 is every address of
  // the host. On loopback a test binds the sweep's broadcast-style address
  // and the addresses of the devices that get unicast requests.
  std::vector<uint32_t> bindAddresses = {0};
  uint16_t discoveryPort = 9010;  // 0: a port the system picks
  std::vector<SimulatedDevice> devices;
};

// A datagram the simulator received, for tests that check what was sent.
struct ReceivedRequest {
  std::string payload;
  uint32_t destination = 0;
  uint32_t source = 0;
  uint16_t sourcePort = 0;
};

struct DeviceRuntime;

class DeviceSimulator {
 public:
  explicit DeviceSimulator(SimulatorConfig config);
  ~DeviceSimulator();
  DeviceSimulator(const DeviceSimulator&) = delete;
  DeviceSimulator& operator=(const DeviceSimulator&) = delete;

  // Binds the endpoints and starts the thread; false when a bind fails.
  bool Start();
  void Stop();

  // The bound discovery port (after Start).
  uint16_t discoveryPort() const { return discoveryPort_; }
  std::vector<ReceivedRequest> requests() const;
  // The bound service port of config.devices[index] (after Start), 0 when it
  // has none.
  uint16_t servicePort(size_t index) const;
  // What the service of config.devices[index] has done so far.
  DeviceState state(size_t index) const;

  // A device answers a request sent to its own address, and "Scan" sent to
  // a broadcast-style address (fourth octet 255).
  static bool Hears(const SimulatedDevice& device, uint32_t destination);

  class Endpoint;

 private:
  void Run();
  // One poll of every endpoint, waiting up to `timeoutMs`; true when any
  // endpoint had something to do.
  bool Pass(int timeoutMs);
  void Record(ReceivedRequest request);
  bool OpenServices();

  SimulatorConfig config_;
  std::vector<std::unique_ptr<Endpoint>> endpoints_;
  // Connections accepted during a pass of the loop join it after the pass.
  std::vector<std::unique_ptr<Endpoint>> joining_;
  std::vector<std::unique_ptr<DeviceRuntime>> runtimes_;
  std::vector<uint16_t> servicePorts_;
  uint16_t discoveryPort_ = 0;
  int wakeFd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
};

std::string FormatAddress(uint32_t address);
std::optional<uint32_t> ParseAddress(const std::string& text);

}  // namespace devsim
