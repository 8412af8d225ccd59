#pragma once
// A scripted stand-in for the device and the USB stack, for tests: it
// records what the host sends, answers with heads and bulk blocks that fall
// due on an injected clock, and fails or stalls transfers on request.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "usbtransport/usb_transfers.h"

namespace yoxtel::sim {

// Virtual milliseconds: every sleep moves the time on at once and yields
// briefly, so a worker pass costs microseconds and timings are exact.
class FakeClock final : public IClock {
 public:
  explicit FakeClock(uint32_t start = 0) : m_now(start) {}
  uint32_t NowMs() override { return m_now.load(); }
  void SleepMs(uint32_t ms) override;
  // Waits in real time (at most 10 s) until the virtual time has reached tick.
  bool WaitUntil(uint32_t tick);

 private:
  std::atomic<uint32_t> m_now;
};

// Head bytes as the device puts them on the wire: the fixed fields, the
// inline data and one spare byte.
std::vector<uint8_t> DeviceHead(uint16_t type, uint16_t sequence, std::vector<uint8_t> inlineData,
                                uint16_t bulkLength = 0, uint16_t value = 0,
                                uint16_t magic = 0xFACE);
// A reply head: result word, then data.
std::vector<uint8_t> ReplyHead(uint16_t sequence, uint16_t result, std::vector<uint8_t> data = {});
// A bulk block: 0x0BADFACE, sequence, length field, payload.
std::vector<uint8_t> DeviceBulkBlock(uint16_t sequence, uint16_t lengthField,
                                     std::vector<uint8_t> payload);

uint16_t U16At(std::span<const uint8_t> bytes, size_t offset);
uint32_t U32At(std::span<const uint8_t> bytes, size_t offset);

class SimulatedUSBDevice final : public IUSBTransfers {
 public:
  enum class BulkOutMode { Complete, Never, Fail, Short };

  struct Transfer {
    std::vector<uint8_t> bytes;
    uint32_t tick = 0;  // when the host sent it
  };

  explicit SimulatedUSBDevice(FakeClock& clock) : m_clock(clock) {}

  // Script.
  void RemovePipe(USBPipe pipe);
  void FailHeads(int count);
  void SetBulkOut(BulkOutMode mode, uint32_t delayMs = 0);
  void QueueHead(std::vector<uint8_t> bytes, uint32_t delayMs = 0);
  void QueueBulk(std::vector<uint8_t> bytes, uint32_t delayMs = 0);
  // Called on the host's thread with every head that reached the device.
  void OnHead(std::function<void(const std::vector<uint8_t>& head)> responder);

  // What the host did.
  std::vector<Transfer> Heads();
  std::vector<Transfer> BulkBlocks();
  // Waits in real time (at most 10 s) until count heads reached the device.
  bool WaitForHeads(size_t count);
  int Aborts(USBPipe pipe);
  std::vector<size_t> BulkReadSizes();

  // IUSBTransfers
  bool HasPipe(USBPipe pipe) const override;
  bool ControlOut(uint8_t request, uint16_t value, uint16_t index, std::span<const uint8_t> data,
                  uint32_t timeoutMs) override;
  bool BeginRead(USBPipe pipe, std::span<uint8_t> buffer) override;
  bool BeginWrite(USBPipe pipe, std::span<const uint8_t> data) override;
  bool WaitTransfer(USBPipe pipe, uint32_t waitMs) override;
  int32_t FinishTransfer(USBPipe pipe) override;
  void AbortPipe(USBPipe pipe) override;

 private:
  struct Due {
    std::vector<uint8_t> bytes;
    uint32_t due;
  };
  struct Outstanding {
    bool active = false;
    bool ended = false;
    int32_t result = 0;
    std::span<uint8_t> buffer;
    size_t writeSize = 0;
    uint32_t started = 0;
  };
  bool EndedLocked(USBPipe pipe);
  bool IsDue(uint32_t due);

  FakeClock& m_clock;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::set<USBPipe> m_removed;
  int m_failHeads = 0;
  BulkOutMode m_bulkOutMode = BulkOutMode::Complete;
  uint32_t m_bulkOutDelay = 0;
  std::deque<Due> m_heads;
  std::deque<Due> m_blocks;
  std::function<void(const std::vector<uint8_t>&)> m_responder;
  std::vector<Transfer> m_sentHeads;
  std::vector<Transfer> m_sentBlocks;
  std::vector<size_t> m_bulkReadSizes;
  std::map<USBPipe, Outstanding> m_outstanding;
  std::map<USBPipe, int> m_aborts;
};

// Notifications with the virtual time they arrived at.
class NotificationLog {
 public:
  struct Entry {
    int32_t code;
    uint32_t tick;
  };
  void Add(int32_t code, uint32_t tick);
  // Waits in real time (at most 10 s) for the count-th notification of code.
  bool WaitFor(int32_t code, size_t count = 1);
  std::vector<Entry> Entries();
  size_t CountOf(int32_t code);
  void Clear();

 private:
  size_t CountLocked(int32_t code) const;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Entry> m_entries;
};

// Opens the simulated device while it is plugged in, and tells the watches
// of the library when it is plugged in or out. The watches must end before
// the kit does.
class SimulatedUSBKit final : public IUSBKit {
 public:
  explicit SimulatedUSBKit(SimulatedUSBDevice& device) : m_device(device) {}

  // Whether the device is there, telling nobody: as it was before anyone
  // looked.
  void SetPresent(bool present);
  // Plugging the device in or out, told to the watches at once on the
  // calling thread, as a stack's event thread would.
  void Plug();
  void Unplug();
  // Opening the present device fails with this error while it is set.
  void FailOpen(std::optional<USBOpenError> error);

  int Opens() const { return m_opens; }
  size_t ArrivalWatches();
  size_t RemovalWatches();

  std::unique_ptr<IUSBTransfers> OpenDevice(USBOpenError* error) override;
  std::unique_ptr<IUSBDeviceNotification> RegisterDeviceNotification(
      IUSBTransfers* device, std::function<void()> onChange) override;

 private:
  struct Watch {
    uint64_t id;
    bool removal;
    uint64_t plugging;  // removal: the plugging of the watched device
    std::function<void()> onChange;
    bool fired;
  };
  class Notification;

  void RemoveWatch(uint64_t id);
  void FireLocked(Watch& watch);
  size_t CountWatches(bool removal);

  SimulatedUSBDevice& m_device;
  std::atomic<int> m_opens{0};

  std::mutex m_lock;
  bool m_present = true;
  uint64_t m_plugging = 1;  // counts the pluggings in
  std::optional<USBOpenError> m_openFailure;
  std::vector<Watch> m_watches;
  uint64_t m_lastWatchId = 0;
};

}  // namespace yoxtel::sim
