#pragma once
// The devices' side of their TCP services, as byte-in, bytes-out state
// machines: the command port of Qex processors and Harva devices (version
// records, staging into RAM, flash programming with progress, reboot, the
// end of an update, passing firmware on to an attached KV-13 unit) and the
// loader port of KV-41 units (greeting, erase, RAM writes, flash copies,
// boot). Written from the devices' side and sharing no code with the
// programs under test.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/devsim/device_simulator.h"

namespace devsim {

// One device's state across its connections.
struct DeviceRuntime {
  explicit DeviceRuntime(const SimulatedDevice& device);

  const SimulatedDevice& device;
  DeviceState state;
  // Commands and connections taken over all connections, for the faults.
  uint32_t commands = 0;
  uint32_t connections = 0;
  // Qex and Harva: the staging RAM from the family's base; KV-41: the
  // loader's buffer.
  std::vector<uint8_t> ram;
};

// One connection's side of a device.
class StreamService {
 public:
  virtual ~StreamService() = default;
  // What the device sends as soon as the connection stands.
  virtual std::string Greeting() const { return {}; }
  // The device drops the connection before it sends anything.
  virtual bool DropsAtOnce() const { return false; }
  // Takes bytes that arrived and appends the replies to `out`. False when
  // the device drops the connection. Commands are taken where they lie in
  // what has arrived; what they used is dropped once, at the end.
  bool Feed(std::string_view bytes, std::string* out) {
    if (streaming_) return true;
    in_.append(bytes);
    size_t at = 0;
    bool keep = TakeCommands(&at, out);
    in_.erase(0, at);
    return keep;
  }

  // A device that has begun to stream (DeviceFaults::streamAfterCommands)
  // sends more whenever what it sent has gone out.
  bool streaming() const { return streaming_; }
  void MoreStream(std::string* out) const { out->append(4096, 'x'); }

 protected:
  // Drops what is still unanswered and begins the stream.
  void StartStream(std::string* out) {
    streaming_ = true;
    MoreStream(out);
  }

  // Takes the complete commands of in_ from *at on, moving *at past each
  // and past bytes that are dropped; false when the device drops the
  // connection.
  virtual bool TakeCommands(size_t* at, std::string* out) = 0;

  // What has arrived and is not taken yet.
  std::string in_;
  bool streaming_ = false;
};

// The command service of a Qex or Harva device, the loader of a KV-41 unit.
std::unique_ptr<StreamService> MakeStreamService(DeviceRuntime& runtime);

// The staging RAM base and the base of the progress values of a family.
uint32_t StagingRamBase(DeviceKind kind);
uint32_t ProgressValue(DeviceKind kind, uint32_t destination, uint32_t done);

}  // namespace devsim
