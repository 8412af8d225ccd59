/*
 * Provides a scripted device and USB stack for tests, all driven by a virtual clock. Helpers build
 * little-endian heads and bulk blocks and read words back out of them. SimulatedUSBDevice records
 * every head and bulk block the host sends. It keeps at most one outstanding transfer per pipe and
 * decides lazily, when the transfer is polled, whether it has ended: a read ends once the front
 * item of its queue has fallen due, and a bulk write ends according to the scripted mode.
 * SimulatedUSBKit tracks whether the device is present, numbers each plugging-in, hands out
 * proxies to the single device, and fires arrival and removal watches at most once each.
 */
#include "usbtransport/simulated_usb_device.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace yoxtel::sim {

namespace {

// A real-time cap on every wait, so a test that hangs fails after 10 s instead of blocking
// forever.
constexpr auto kRealWaitLimit = std::chrono::seconds(10);

// Writes the low byte first: 0x1234 becomes 0x34, 0x12.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

void FakeClock::SleepMs(uint32_t ms) {
  // Virtual time jumps ahead at once; the 100 µs real sleep only yields the CPU to other threads.
  m_now.fetch_add(ms);
  std::this_thread::sleep_for(std::chrono::microseconds(100));
}

bool FakeClock::WaitUntil(uint32_t tick) {
  const auto limit = std::chrono::steady_clock::now() + kRealWaitLimit;
  // The signed difference survives wraparound: with tick 0xFFFFFFFE and now 2 the difference is 4,
  // so the tick counts as reached.
  while (static_cast<int32_t>(NowMs() - tick) < 0) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

std::vector<uint8_t> DeviceHead(uint16_t type, uint16_t sequence, std::vector<uint8_t> inlineData,
                                uint16_t bulkLength, uint16_t value, uint16_t magic) {
  // Layout: magic, type, bulkLength, sequence and value as 16-bit little-endian words, then a
  // count byte, the inline data and a zero byte. With 3 inline bytes that is 10+1+3+1 = 15 bytes.
  // Output is capped at 64 bytes, so beyond 52 inline bytes the zero byte and then the data are
  // cut off, while the count byte still gives the full size.
  std::vector<uint8_t> out;
  PutU16(out, magic);
  PutU16(out, type);
  PutU16(out, bulkLength);
  PutU16(out, sequence);
  PutU16(out, value);
  out.push_back(static_cast<uint8_t>(inlineData.size()));
  out.insert(out.end(), inlineData.begin(), inlineData.end());
  out.push_back(0);
  out.resize(std::min<size_t>(out.size(), 64));
  return out;
}

std::vector<uint8_t> ReplyHead(uint16_t sequence, uint16_t result, std::vector<uint8_t> data) {
  // The result word comes first: result 1 with data {0xAA} gives inline bytes 01 00 AA, sent as a
  // type-3 head.
  std::vector<uint8_t> inlineData;
  PutU16(inlineData, result);
  inlineData.insert(inlineData.end(), data.begin(), data.end());
  return DeviceHead(3, sequence, std::move(inlineData));
}

std::vector<uint8_t> DeviceBulkBlock(uint16_t sequence, uint16_t lengthField,
                                     std::vector<uint8_t> payload) {
  std::vector<uint8_t> out;
  // The two words give the bytes CE FA AD 0B, which U32At reads back as 0x0BADFACE. lengthField is
  // written exactly as given and need not equal payload.size().
  PutU16(out, 0xFACE);
  PutU16(out, 0x0BAD);
  PutU16(out, sequence);
  PutU16(out, lengthField);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

uint16_t U16At(std::span<const uint8_t> bytes, size_t offset) {
  // Reads a little-endian word; offset + 2 must not exceed bytes.size().
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

uint32_t U32At(std::span<const uint8_t> bytes, size_t offset) {
  // Reads the low word first: the bytes CE FA AD 0B give 0x0BADFACE.
  return U16At(bytes, offset) | (static_cast<uint32_t>(U16At(bytes, offset + 2)) << 16);
}

void SimulatedUSBDevice::RemovePipe(USBPipe pipe) {
  std::lock_guard lock(m_lock);
  m_removed.insert(pipe);
}

void SimulatedUSBDevice::FailHeads(int count) {
  std::lock_guard lock(m_lock);
  // Makes the next count head requests fail; ControlOut counts this down one failure at a time.
  m_failHeads = count;
}

void SimulatedUSBDevice::SetBulkOut(BulkOutMode mode, uint32_t delayMs) {
  std::lock_guard lock(m_lock);
  m_bulkOutMode = mode;
  m_bulkOutDelay = delayMs;
}

void SimulatedUSBDevice::QueueHead(std::vector<uint8_t> bytes, uint32_t delayMs) {
  std::lock_guard lock(m_lock);
  // The due time is on the virtual clock. Reads take items only from the front of the queue, so a
  // later item with a shorter delay still waits behind an earlier one that is not yet due.
  m_heads.push_back({std::move(bytes), m_clock.NowMs() + delayMs});
}

void SimulatedUSBDevice::QueueBulk(std::vector<uint8_t> bytes, uint32_t delayMs) {
  std::lock_guard lock(m_lock);
  m_blocks.push_back({std::move(bytes), m_clock.NowMs() + delayMs});
}

void SimulatedUSBDevice::OnHead(std::function<void(const std::vector<uint8_t>&)> responder) {
  std::lock_guard lock(m_lock);
  m_responder = std::move(responder);
}

std::vector<SimulatedUSBDevice::Transfer> SimulatedUSBDevice::Heads() {
  std::lock_guard lock(m_lock);
  // Returns a copy, so the caller can inspect it without holding the lock.
  return m_sentHeads;
}

std::vector<SimulatedUSBDevice::Transfer> SimulatedUSBDevice::BulkBlocks() {
  std::lock_guard lock(m_lock);
  return m_sentBlocks;
}

bool SimulatedUSBDevice::WaitForHeads(size_t count) {
  std::unique_lock lock(m_lock);
  // ControlOut notifies after recording each head; the predicate is checked again on every wakeup,
  // and the call returns false after the real-time limit.
  return m_changed.wait_for(lock, kRealWaitLimit, [&] { return m_sentHeads.size() >= count; });
}

int SimulatedUSBDevice::Aborts(USBPipe pipe) {
  std::lock_guard lock(m_lock);
  // map::operator[] yields 0 for a pipe that was never aborted.
  return m_aborts[pipe];
}

std::vector<size_t> SimulatedUSBDevice::BulkReadSizes() {
  std::lock_guard lock(m_lock);
  return m_bulkReadSizes;
}

bool SimulatedUSBDevice::HasPipe(USBPipe pipe) const {
  std::lock_guard lock(m_lock);
  return !m_removed.contains(pipe);
}

bool SimulatedUSBDevice::ControlOut(uint8_t request, uint16_t value, uint16_t index,
                                    std::span<const uint8_t> data, uint32_t /*timeoutMs*/) {
  std::function<void(const std::vector<uint8_t>&)> responder;
  std::vector<uint8_t> head(data.begin(), data.end());
  {
    std::lock_guard lock(m_lock);
    // Only the head request reaches this device.
    if (request != 0x60 || value != 0 || index != 0) return false;
    // A failed head is not added to m_sentHeads, so Heads() lists only the heads the device
    // accepted.
    if (m_failHeads > 0) {
      --m_failHeads;
      return false;
    }
    m_sentHeads.push_back({head, m_clock.NowMs()});
    // The responder runs after the lock is released, so it may call QueueHead or QueueBulk, which
    // take m_lock.
    responder = m_responder;
  }
  m_changed.notify_all();
  if (responder) responder(head);
  return true;
}

bool SimulatedUSBDevice::BeginRead(USBPipe pipe, std::span<uint8_t> buffer) {
  std::lock_guard lock(m_lock);
  Outstanding& t = m_outstanding[pipe];
  // Refuses a read on a removed pipe, on BulkOut, or while that pipe still has a transfer active
  // until FinishTransfer. The buffer is kept as a span, so the caller's memory must stay valid
  // until the transfer is finished.
  if (m_removed.contains(pipe) || pipe == USBPipe::BulkOut || t.active) return false;
  t = Outstanding{true, false, 0, buffer, 0, m_clock.NowMs()};
  if (pipe == USBPipe::BulkIn) m_bulkReadSizes.push_back(buffer.size());
  return true;
}

bool SimulatedUSBDevice::BeginWrite(USBPipe pipe, std::span<const uint8_t> data) {
  std::lock_guard lock(m_lock);
  Outstanding& t = m_outstanding[pipe];
  if (m_removed.contains(pipe) || pipe != USBPipe::BulkOut || t.active) return false;
  // Only the size is kept for completion; the bytes themselves are copied into m_sentBlocks at
  // once.
  t = Outstanding{true, false, 0, {}, data.size(), m_clock.NowMs()};
  m_sentBlocks.push_back({std::vector<uint8_t>(data.begin(), data.end()), m_clock.NowMs()});
  return true;
}

bool SimulatedUSBDevice::IsDue(uint32_t due) {
  // Uses the same wrap-safe signed comparison as FakeClock::WaitUntil.
  return static_cast<int32_t>(m_clock.NowMs() - due) >= 0;
}

bool SimulatedUSBDevice::EndedLocked(USBPipe pipe) {
  Outstanding& t = m_outstanding[pipe];
  if (!t.active) return false;
  if (t.ended) return true;

  if (pipe == USBPipe::BulkOut) {
    // Never leaves the write running until it is aborted. Otherwise, once the delay has passed,
    // Complete ends with the full size, Short with one byte less (a 20-byte block reports 19), and
    // Fail with -1.
    if (m_bulkOutMode == BulkOutMode::Never || !IsDue(t.started + m_bulkOutDelay)) return false;
    const auto size = static_cast<int32_t>(t.writeSize);
    t.result = m_bulkOutMode == BulkOutMode::Complete ? size
               : m_bulkOutMode == BulkOutMode::Short  ? size - 1
                                                      : -1;
    t.ended = true;
    return true;
  }

  // Interrupt reads take from the head queue and bulk reads from the block queue. An item longer
  // than the buffer is cut: a 64-byte head read into a 16-byte buffer gives 16, and the other 48
  // bytes are lost.
  std::deque<Due>& source = pipe == USBPipe::InterruptIn ? m_heads : m_blocks;
  if (source.empty() || !IsDue(source.front().due)) return false;
  const std::vector<uint8_t>& bytes = source.front().bytes;
  const size_t n = std::min(bytes.size(), t.buffer.size());
  std::copy_n(bytes.begin(), n, t.buffer.begin());
  source.pop_front();
  t.result = static_cast<int32_t>(n);
  t.ended = true;
  return true;
}

bool SimulatedUSBDevice::WaitTransfer(USBPipe pipe, uint32_t waitMs) {
  {
    std::lock_guard lock(m_lock);
    if (EndedLocked(pipe)) return true;
  }
  // A zero wait is a plain poll. Otherwise the clock advances by waitMs with the lock released,
  // and the transfer is checked once more.
  if (waitMs == 0) return false;
  m_clock.SleepMs(waitMs);
  std::lock_guard lock(m_lock);
  return EndedLocked(pipe);
}

int32_t SimulatedUSBDevice::FinishTransfer(USBPipe pipe) {
  std::lock_guard lock(m_lock);
  Outstanding& t = m_outstanding[pipe];
  if (!t.active) return -1;
  // An unended transfer is discarded with -1; resetting the slot lets the next BeginRead or
  // BeginWrite on this pipe go ahead.
  const int32_t result = t.ended ? t.result : -1;
  t = Outstanding{};
  return result;
}

void SimulatedUSBDevice::AbortPipe(USBPipe pipe) {
  std::lock_guard lock(m_lock);
  // Counted even when nothing is outstanding; a transfer that has already ended keeps its result.
  ++m_aborts[pipe];
  Outstanding& t = m_outstanding[pipe];
  if (t.active && !t.ended) {
    t.ended = true;
    t.result = -1;
  }
}

void NotificationLog::Add(int32_t code, uint32_t tick) {
  {
    std::lock_guard lock(m_lock);
    m_entries.push_back({code, tick});
  }
  // Waiters are notified after the lock is released.
  m_changed.notify_all();
}

bool NotificationLog::WaitFor(int32_t code, size_t count) {
  std::unique_lock lock(m_lock);
  return m_changed.wait_for(lock, kRealWaitLimit, [&] { return CountLocked(code) >= count; });
}

std::vector<NotificationLog::Entry> NotificationLog::Entries() {
  std::lock_guard lock(m_lock);
  return m_entries;
}

size_t NotificationLog::CountOf(int32_t code) {
  std::lock_guard lock(m_lock);
  return CountLocked(code);
}

void NotificationLog::Clear() {
  std::lock_guard lock(m_lock);
  m_entries.clear();
}

size_t NotificationLog::CountLocked(int32_t code) const {
  size_t n = 0;
  // The comparison adds 1 for each matching entry and 0 otherwise.
  for (const Entry& e : m_entries) n += e.code == code;
  return n;
}

namespace {

// The device object owns what OpenDevice returns; the test keeps the device.
class DeviceProxy final : public IUSBTransfers {
 public:
  // plugging is the kit's counter value at open time, which tells removal watches which
  // plugging-in this handle belongs to.
  DeviceProxy(SimulatedUSBDevice& device, uint64_t plugging)
      : m_device(device), m_plugging(plugging) {}
  uint64_t Plugging() const { return m_plugging; }

  bool HasPipe(USBPipe pipe) const override { return m_device.HasPipe(pipe); }
  bool ControlOut(uint8_t request, uint16_t value, uint16_t index, std::span<const uint8_t> data,
                  uint32_t timeoutMs) override {
    return m_device.ControlOut(request, value, index, data, timeoutMs);
  }
  bool BeginRead(USBPipe pipe, std::span<uint8_t> buffer) override {
    return m_device.BeginRead(pipe, buffer);
  }
  bool BeginWrite(USBPipe pipe, std::span<const uint8_t> data) override {
    return m_device.BeginWrite(pipe, data);
  }
  bool WaitTransfer(USBPipe pipe, uint32_t waitMs) override {
    return m_device.WaitTransfer(pipe, waitMs);
  }
  int32_t FinishTransfer(USBPipe pipe) override { return m_device.FinishTransfer(pipe); }
  void AbortPipe(USBPipe pipe) override { m_device.AbortPipe(pipe); }

 private:
  SimulatedUSBDevice& m_device;
  const uint64_t m_plugging;
};

}  // namespace

class SimulatedUSBKit::Notification final : public IUSBDeviceNotification {
 public:
  Notification(SimulatedUSBKit& kit, uint64_t id) : m_kit(kit), m_id(id) {}
  // Destroying the handle removes its watch, so the kit must outlive every handle it gave out.
  ~Notification() override { m_kit.RemoveWatch(m_id); }

 private:
  SimulatedUSBKit& m_kit;
  uint64_t m_id;
};

void SimulatedUSBKit::SetPresent(bool present) {
  std::lock_guard lock(m_lock);
  m_present = present;
}

void SimulatedUSBKit::Plug() {
  std::lock_guard lock(m_lock);
  // Plugging in an already present device does nothing. Watches fire on the calling thread with
  // m_lock held, so onChange must not call back into the kit.
  if (m_present) return;
  m_present = true;
  for (Watch& watch : m_watches) {
    if (!watch.removal) FireLocked(watch);
  }
}

void SimulatedUSBKit::Unplug() {
  std::lock_guard lock(m_lock);
  if (!m_present) return;
  m_present = false;
  // The number of the device being removed is taken before the counter moves on. For example, a
  // device opened at plugging 1 fires the removal watches recorded with 1, and the next open gets
  // 2.
  const uint64_t gone = m_plugging++;
  for (Watch& watch : m_watches) {
    if (watch.removal && watch.plugging == gone) FireLocked(watch);
  }
}

void SimulatedUSBKit::FailOpen(std::optional<USBOpenError> error) {
  std::lock_guard lock(m_lock);
  m_openFailure = std::move(error);
}

size_t SimulatedUSBKit::ArrivalWatches() { return CountWatches(false); }

size_t SimulatedUSBKit::RemovalWatches() { return CountWatches(true); }

size_t SimulatedUSBKit::CountWatches(bool removal) {
  std::lock_guard lock(m_lock);
  return static_cast<size_t>(std::count_if(m_watches.begin(), m_watches.end(),
                                           [&](const Watch& w) { return w.removal == removal; }));
}

std::unique_ptr<IUSBTransfers> SimulatedUSBKit::OpenDevice(USBOpenError* error) {
  std::lock_guard lock(m_lock);
  // An absent device is neither counted nor reported through error; a present device that fails to
  // open is still counted in Opens().
  if (!m_present) return nullptr;
  ++m_opens;
  if (m_openFailure) {
    if (error) *error = *m_openFailure;
    return nullptr;
  }
  return std::make_unique<DeviceProxy>(m_device, m_plugging);
}

std::unique_ptr<IUSBDeviceNotification> SimulatedUSBKit::RegisterDeviceNotification(
    IUSBTransfers* device, std::function<void()> onChange) {
  const auto* proxy = dynamic_cast<const DeviceProxy*>(device);
  // A null device gets an arrival watch; a device that is not one of this kit's proxies gets no
  // watch at all.
  if (device && !proxy) return nullptr;
  std::lock_guard lock(m_lock);
  const uint64_t id = ++m_lastWatchId;
  m_watches.push_back({id, proxy != nullptr, proxy ? proxy->Plugging() : 0, std::move(onChange),
                       false});
  // The watched device went before the watch began.
  if (proxy && (proxy->Plugging() != m_plugging || !m_present)) FireLocked(m_watches.back());
  return std::make_unique<Notification>(*this, id);
}

void SimulatedUSBKit::RemoveWatch(uint64_t id) {
  std::lock_guard lock(m_lock);
  std::erase_if(m_watches, [&](const Watch& w) { return w.id == id; });
}

void SimulatedUSBKit::FireLocked(Watch& watch) {
  // The fired flag makes each watch fire at most once; a new one must be registered to hear of a
  // later change.
  if (watch.fired) return;
  watch.fired = true;
  watch.onChange();
}

}  // namespace yoxtel::sim
