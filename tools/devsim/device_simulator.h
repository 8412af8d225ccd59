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
// The simulator runs its own thread around a poll loop over its endpoints;
// the command and loader ports of the devices join that loop as further
// endpoints.

#include <atomic>
#include <cstdint>
#include <functional>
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

struct SimulatedDevice {
  DeviceKind kind = DeviceKind::Qex;
  uint32_t address = 0;  // host order
  std::string mac = "00-0A-35-00-00-01";
  // KV-41 only: what follows the MAC, ":v1.20" or ":build  42"; the reply
  // ends with one more byte after it, as the units send.
  std::string tail;
  // Qex and Harva only: answered to "nacS".
  std::vector<AttachedUnit> units;
  // False: the device hears "Scan" but does not answer it.
  bool answersScan = true;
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

  // A device answers a request sent to its own address, and "Scan" sent to
  // a broadcast-style address (fourth octet 255).
  static bool Hears(const SimulatedDevice& device, uint32_t destination);

  class Endpoint;

 private:
  void Run();
  void Record(ReceivedRequest request);

  SimulatorConfig config_;
  std::vector<std::unique_ptr<Endpoint>> endpoints_;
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
