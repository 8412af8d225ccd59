/*
 * Implements LibusbKit over libusb. AcquireContext creates one LibusbContext on demand and counts
 * its users; each shared_ptr it hands out releases a user when destroyed, and the last release
 * destroys the context, which stops its event thread. OpenDevice returns a LibusbTransfers that
 * runs one asynchronous transfer per pipe slot, with completions arriving on that event thread; a
 * LibusbNotification removes its watch when destroyed. Removal and arrival reach
 * LibusbContext::Removed and Arrived from hotplug callbacks, from the polling scan in Run, or from
 * transfer errors that mean the device is gone, and each watch fires at most once.
 */
#include "usbtransport/libusb_kit.h"

#include <libusb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "usbtransport/usb_transfer_map.h"

namespace yoxtel {

namespace {

// How often the bus is scanned where libusb cannot report hotplug events:
// one worker pass.
constexpr auto kScanInterval = std::chrono::milliseconds(10);
// How long one round of event handling may wait when nothing happens; a stop
// interrupts it at once.
constexpr int kEventWaitUs = 100000;

class LibusbTransfers;

}  // namespace

// One libusb context, the thread that handles its events and the watches
// registered on it.
class LibusbContext {
 public:
  // Returns null if libusb cannot initialise or the event thread cannot start; it polls when asked
  // to, when hotplug is unavailable or when its registration fails.
  static std::unique_ptr<LibusbContext> Create(bool polling);
  ~LibusbContext();

  LibusbContext(const LibusbContext&) = delete;
  LibusbContext& operator=(const LibusbContext&) = delete;

  libusb_context* Get() const { return m_context; }
  bool Polls() const { return m_polling; }

  void AddOpen(LibusbTransfers* device);
  void RemoveOpen(LibusbTransfers* device);

  // Returns the watch's id; a removal watch on a device that is gone already
  // fires at once.
  uint64_t AddWatch(LibusbTransfers* device, std::function<void()> onChange);
  // Once this returns, the watch's callback cannot be running, because firing and removal both
  // hold m_lock.
  void RemoveWatch(uint64_t id);

  void Arrived();
  // Removed marks open devices with this bus/address key as gone and fires their removal watches;
  // Arrived fires every arrival watch.
  void Removed(uint16_t key);

 private:
  explicit LibusbContext(libusb_context* context) : m_context(context) {}

  // For an arrival watch removal is false and key is unused; fired keeps a watch from calling back
  // twice.
  struct Watch {
    uint64_t id;
    bool removal;
    uint16_t key;
    std::function<void()> onChange;
    bool fired;
  };

  void Run();
  std::vector<uint16_t> ScanOurs();
  void FireLocked(Watch& watch);
  static int LIBUSB_CALL OnHotplug(libusb_context* context, libusb_device* device,
                                   libusb_hotplug_event event, void* self);

  libusb_context* m_context;
  bool m_polling = false;
  bool m_hotplugRegistered = false;
  // Meaningful only when m_hotplugRegistered is true.
  libusb_hotplug_callback_handle m_hotplug = 0;
  std::thread m_thread;
  // Set by the destructor and checked by Run on each pass.
  std::atomic<bool> m_stop{false};

  // Owned by the event thread once it runs.
  std::vector<uint16_t> m_lastScan;

  // Watches fire under this lock, so that a watch removed is one that no
  // longer runs.
  std::mutex m_lock;
  std::vector<Watch> m_watches;
  // Each LibusbTransfers adds itself in its constructor and removes itself in its destructor, so
  // Removed only marks live objects.
  std::vector<LibusbTransfers*> m_open;
  uint64_t m_lastWatchId = 0;
};

namespace {

// One opened device. There is one Slot per pipe in kPipes, each holding that pipe's single
// in-flight transfer, whose end OnTransfer records under m_lock. The object holds a share of the
// context, so the event thread outlives every transfer.
class LibusbTransfers final : public IUSBTransfers {
 public:
  LibusbTransfers(std::shared_ptr<LibusbContext> context, libusb_device_handle* handle,
                  uint16_t key, const std::array<PipeBinding, kPipes.size()>& pipes,
                  std::vector<int> claimed)
      : m_context(std::move(context)),
        m_handle(handle),
        m_key(key),
        m_pipes(pipes),
        m_claimed(std::move(claimed)) {
    // Only the slot is passed to libusb as user_data, so each slot needs a pointer back to its
    // owner.
    for (size_t i = 0; i < m_slots.size(); ++i) m_slots[i].owner = this;
    m_context->AddOpen(this);
  }

  ~LibusbTransfers() override {
    // Leaves the open list first, then cancels and waits out running transfers before freeing
    // them; interfaces are released before the handle is closed.
    m_context->RemoveOpen(this);
    for (USBPipe pipe : kPipes) AbortPipe(pipe);
    for (Slot& slot : m_slots) libusb_free_transfer(slot.transfer);
    for (int number : m_claimed) libusb_release_interface(m_handle, number);
    libusb_close(m_handle);
  }

  const std::shared_ptr<LibusbContext>& Context() const { return m_context; }
  uint16_t Key() const { return m_key; }
  bool Gone() const { return m_gone.load(); }
  void MarkGone() { m_gone.store(true); }

  bool HasPipe(USBPipe pipe) const override { return m_pipes[PipeIndex(pipe)].present; }

  bool ControlOut(uint8_t request, uint16_t value, uint16_t index, std::span<const uint8_t> data,
                  uint32_t timeoutMs) override {
    // When ControlLength refuses the size, nothing is sent.
    const std::optional<uint16_t> length = ControlLength(data.size());
    if (!length) return false;
    // The stack does not write through the pointer of an OUT transfer.
    auto* bytes = const_cast<unsigned char*>(data.data());
    const int r = libusb_control_transfer(m_handle, kVendorOutRequestType, request, value, index,
                                          bytes, *length, StackTimeout(timeoutMs));
    // An error that means the device is gone reports its removal, which marks this object gone and
    // fires its removal watches.
    if (ErrorMeansGone(r)) m_context->Removed(m_key);
    return ControlOutSucceeded(r, data.size());
  }

  bool BeginRead(USBPipe pipe, std::span<uint8_t> buffer) override {
    // Reads are accepted only on IN pipes and writes only on the others.
    if (!IsInPipe(pipe)) return false;
    return Begin(pipe, buffer.data(), buffer.size());
  }

  bool BeginWrite(USBPipe pipe, std::span<const uint8_t> data) override {
    if (IsInPipe(pipe)) return false;
    return Begin(pipe, const_cast<unsigned char*>(data.data()), data.size());
  }

  bool WaitTransfer(USBPipe pipe, uint32_t waitMs) override {
    std::unique_lock lock(m_lock);
    Slot& slot = m_slots[PipeIndex(pipe)];
    if (!slot.active) return false;
    // Waits at most waitMs; false means the transfer is still running (the slot stays active) or
    // none was begun.
    m_changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return slot.ended; });
    return slot.ended;
  }

  int32_t FinishTransfer(USBPipe pipe) override {
    std::unique_lock lock(m_lock);
    Slot& slot = m_slots[PipeIndex(pipe)];
    if (!slot.active) return -1;
    // The buffer is the caller's again once this returns, so a transfer
    // still running is stopped first.
    if (!slot.ended) CancelAndWait(lock, slot);
    // A cancelled transfer yields -1 whatever its status; -1 also means no transfer was begun.
    const int32_t result = slot.cancelled ? -1 : TransferResult(slot.status, slot.actual);
    // Only after this can Begin start a new transfer on the pipe.
    slot.active = false;
    return result;
  }

  void AbortPipe(USBPipe pipe) override {
    std::unique_lock lock(m_lock);
    Slot& slot = m_slots[PipeIndex(pipe)];
    // The slot stays active, so FinishTransfer is still needed before the pipe takes a new
    // transfer.
    if (slot.active && !slot.ended) CancelAndWait(lock, slot);
  }

 private:
  // active spans Begin to FinishTransfer, ended is set only by OnTransfer, and status and actual
  // hold the last completion.
  struct Slot {
    LibusbTransfers* owner = nullptr;
    libusb_transfer* transfer = nullptr;
    bool active = false;
    bool ended = false;
    bool cancelled = false;
    int status = 0;
    int actual = 0;
  };

  bool Begin(USBPipe pipe, unsigned char* data, size_t size) {
    const PipeBinding& binding = m_pipes[PipeIndex(pipe)];
    const std::optional<int> length = StackLength(size);
    if (!binding.present || !length) return false;
    int r;
    {
      std::lock_guard lock(m_lock);
      Slot& slot = m_slots[PipeIndex(pipe)];
      if (slot.active) return false;
      // The transfer is allocated on first use and reused for every later transfer on this slot.
      if (!slot.transfer) slot.transfer = libusb_alloc_transfer(0);
      if (!slot.transfer) return false;
      // The pipe's enum value is used as the endpoint address.
      const auto endpoint = static_cast<unsigned char>(pipe);
      // No stack timeout: the worker decides how long it waits.
      if (binding.transferType == LIBUSB_TRANSFER_TYPE_INTERRUPT) {
        libusb_fill_interrupt_transfer(slot.transfer, m_handle, endpoint, data, *length,
                                       &LibusbTransfers::OnTransfer, &slot, 0);
      } else {
        libusb_fill_bulk_transfer(slot.transfer, m_handle, endpoint, data, *length,
                                  &LibusbTransfers::OnTransfer, &slot, 0);
      }
      // The flags are reset before submitting, under m_lock, so a completion on the event thread,
      // which must take m_lock, cannot be overwritten by them.
      slot.active = true;
      slot.ended = false;
      slot.cancelled = false;
      r = libusb_submit_transfer(slot.transfer);
      if (r == LIBUSB_SUCCESS) return true;
      // A refused submit frees the slot again.
      slot.active = false;
    }
    // Reported after m_lock is released, as OnTransfer also does.
    if (ErrorMeansGone(r)) m_context->Removed(m_key);
    return false;
  }

  void CancelAndWait(std::unique_lock<std::mutex>& lock, Slot& slot) {
    // Whatever cancel answers (the transfer may be completing this moment),
    // the transfer has ended only when its callback has run.
    libusb_cancel_transfer(slot.transfer);
    slot.cancelled = true;
    // The wait releases m_lock so OnTransfer can take it and set ended.
    m_changed.wait(lock, [&] { return slot.ended; });
  }

  static void LIBUSB_CALL OnTransfer(libusb_transfer* transfer) {
    auto* slot = static_cast<Slot*>(transfer->user_data);
    LibusbTransfers* self = slot->owner;
    // Before the slot ends: once it has, the owner may go at any time.
    if (StatusMeansGone(transfer->status)) self->m_context->Removed(self->m_key);
    std::lock_guard lock(self->m_lock);
    slot->status = transfer->status;
    slot->actual = transfer->actual_length;
    // Setting ended and notifying under m_lock wakes WaitTransfer and CancelAndWait.
    slot->ended = true;
    self->m_changed.notify_all();
  }

  std::shared_ptr<LibusbContext> m_context;
  libusb_device_handle* m_handle;
  const uint16_t m_key;
  const std::array<PipeBinding, kPipes.size()> m_pipes;
  const std::vector<int> m_claimed;
  // Set from whichever thread reports the removal; AddWatch reads it to fire a new removal watch
  // at once.
  std::atomic<bool> m_gone{false};

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::array<Slot, kPipes.size()> m_slots{};
};

// Holds a share of the context, so the context and its thread live at least as long as the watch;
// destruction unregisters the watch.
class LibusbNotification final : public IUSBDeviceNotification {
 public:
  LibusbNotification(std::shared_ptr<LibusbContext> context, uint64_t id)
      : m_context(std::move(context)), m_id(id) {}
  ~LibusbNotification() override { m_context->RemoveWatch(m_id); }

 private:
  std::shared_ptr<LibusbContext> m_context;
  uint64_t m_id;
};

// Lists every endpoint of each interface's first alternate setting in the active configuration,
// with its interface number, address and attributes; the list is empty if the configuration cannot
// be read.
std::vector<EndpointInfo> EndpointsOf(libusb_device* device) {
  std::vector<EndpointInfo> endpoints;
  libusb_config_descriptor* config = nullptr;
  if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS) return endpoints;
  for (uint8_t i = 0; i < config->bNumInterfaces; ++i) {
    const libusb_interface& interface = config->interface[i];
    if (interface.num_altsetting < 1) continue;
    const libusb_interface_descriptor& setting = interface.altsetting[0];
    for (uint8_t e = 0; e < setting.bNumEndpoints; ++e) {
      const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
      endpoints.push_back({setting.bInterfaceNumber, endpoint.bEndpointAddress,
                           endpoint.bmAttributes});
    }
  }
  libusb_free_config_descriptor(config);
  return endpoints;
}

bool IsOurs(libusb_device* device) {
  libusb_device_descriptor descriptor;
  if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS) return false;
  return IsOurDevice(descriptor.idVendor, descriptor.idProduct);
}

// The same bus/address key links an opened device, its removal watches and the hotplug or scan
// reports about it.
uint16_t KeyOf(libusb_device* device) {
  return DeviceKey(libusb_get_bus_number(device), libusb_get_device_address(device));
}

}  // namespace

std::unique_ptr<LibusbContext> LibusbContext::Create(bool polling) {
  libusb_context* raw = nullptr;
  if (libusb_init(&raw) != LIBUSB_SUCCESS) return nullptr;
  std::unique_ptr<LibusbContext> context(new LibusbContext(raw));

  // Polls when asked to, or when this libusb has no hotplug support.
  context->m_polling = polling || !libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG);
  if (!context->m_polling) {
    const int r = libusb_hotplug_register_callback(
        raw,
        static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                          LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
        static_cast<libusb_hotplug_flag>(0), kVendorId, kProductId, LIBUSB_HOTPLUG_MATCH_ANY,
        &LibusbContext::OnHotplug, context.get(), &context->m_hotplug);
    // A failed registration falls back to polling.
    context->m_hotplugRegistered = r == LIBUSB_SUCCESS;
    context->m_polling = !context->m_hotplugRegistered;
  }
  // What is present now has not arrived.
  if (context->m_polling) context->m_lastScan = context->ScanOurs();

  try {
    // The thread gets the raw pointer; the destructor joins it before anything is freed.
    context->m_thread = std::thread(&LibusbContext::Run, context.get());
  } catch (const std::system_error&) {
    // Returning null destroys the context here; with no joinable thread, its destructor skips the
    // interrupt and join.
    return nullptr;
  }
  return context;
}

LibusbContext::~LibusbContext() {
  // Stop is set before the interrupt, so the loop sees it as soon as its wait is broken.
  m_stop.store(true);
  if (m_thread.joinable()) {
    libusb_interrupt_event_handler(m_context);
    m_thread.join();
  }
  // Hotplug is deregistered and the context exited only after the thread has ended.
  if (m_hotplugRegistered) libusb_hotplug_deregister_callback(m_context, m_hotplug);
  libusb_exit(m_context);
}

void LibusbContext::Run() {
  auto nextScan = std::chrono::steady_clock::now() + kScanInterval;
  while (!m_stop.load()) {
    // With polling, one round waits the scan interval (10 ms, 10000 us); otherwise it waits up to
    // kEventWaitUs.
    const auto waitUs = m_polling ? std::chrono::microseconds(kScanInterval).count() : kEventWaitUs;
    timeval wait{0, static_cast<suseconds_t>(waitUs)};
    const int r = libusb_handle_events_timeout_completed(m_context, &wait, nullptr);
    // A stack that keeps failing must not make this thread spin.
    if (r < 0 && r != LIBUSB_ERROR_INTERRUPTED) std::this_thread::sleep_for(kScanInterval);
    // Without polling, hotplug callbacks report changes and no scan runs.
    if (!m_polling || std::chrono::steady_clock::now() < nextScan) continue;
    nextScan = std::chrono::steady_clock::now() + kScanInterval;
    std::vector<uint16_t> now = ScanOurs();
    const DeviceChanges changes = CompareScans(m_lastScan, now);
    m_lastScan = std::move(now);
    // Each removed key is reported on its own, while any number of arrivals fires the arrival
    // watches just once.
    for (uint16_t key : changes.removed) Removed(key);
    if (!changes.arrived.empty()) Arrived();
  }
}

std::vector<uint16_t> LibusbContext::ScanOurs() {
  std::vector<uint16_t> keys;
  libusb_device** list = nullptr;
  const ssize_t n = libusb_get_device_list(m_context, &list);
  // A failed listing yields no keys.
  if (n < 0) return keys;
  for (ssize_t i = 0; i < n; ++i) {
    if (IsOurs(list[i])) keys.push_back(KeyOf(list[i]));
  }
  libusb_free_device_list(list, 1);
  return keys;
}

int LIBUSB_CALL LibusbContext::OnHotplug(libusb_context*, libusb_device* device,
                                         libusb_hotplug_event event, void* self) {
  auto* context = static_cast<LibusbContext*>(self);
  if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED) {
    context->Arrived();
  } else if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT) {
    context->Removed(KeyOf(device));
  }
  return 0;  // stay registered
}

void LibusbContext::AddOpen(LibusbTransfers* device) {
  std::lock_guard lock(m_lock);
  m_open.push_back(device);
}

void LibusbContext::RemoveOpen(LibusbTransfers* device) {
  std::lock_guard lock(m_lock);
  std::erase(m_open, device);
}

uint64_t LibusbContext::AddWatch(LibusbTransfers* device, std::function<void()> onChange) {
  std::lock_guard lock(m_lock);
  const uint64_t id = ++m_lastWatchId;
  // A null device makes an arrival watch with key 0.
  m_watches.push_back({id, device != nullptr, device ? device->Key() : uint16_t{0},
                       std::move(onChange), false});
  // A removal reported before the watch existed still fires it, here on the caller's thread.
  if (device && device->Gone()) FireLocked(m_watches.back());
  return id;
}

void LibusbContext::RemoveWatch(uint64_t id) {
  std::lock_guard lock(m_lock);
  // An unknown id changes nothing.
  std::erase_if(m_watches, [&](const Watch& w) { return w.id == id; });
}

void LibusbContext::Arrived() {
  std::lock_guard lock(m_lock);
  for (Watch& watch : m_watches) {
    if (!watch.removal) FireLocked(watch);
  }
}

void LibusbContext::Removed(uint16_t key) {
  std::lock_guard lock(m_lock);
  for (LibusbTransfers* device : m_open) {
    // Marking the devices gone makes any removal watch registered later on them fire at once.
    if (device->Key() == key) device->MarkGone();
  }
  for (Watch& watch : m_watches) {
    if (watch.removal && watch.key == key) FireLocked(watch);
  }
}

void LibusbContext::FireLocked(Watch& watch) {
  // A watch that fired stays registered, silent, until its notification is destroyed.
  if (watch.fired) return;
  watch.fired = true;
  watch.onChange();
}

std::shared_ptr<LibusbContext> LibusbKit::AcquireContext() {
  std::lock_guard lock(m_lock);
  if (!m_context) {
    m_context = LibusbContext::Create(m_watch == Watch::Polling).release();
    // A failed creation leaves m_context null, so the next acquire tries again.
    if (!m_context) return nullptr;
  }
  ++m_users;
  // Each share calls ReleaseContext instead of deleting; copies of one share release it only once,
  // when the last copy goes.
  return std::shared_ptr<LibusbContext>(m_context, [this](LibusbContext*) { ReleaseContext(); });
}

void LibusbKit::ReleaseContext() {
  std::unique_ptr<LibusbContext> last;
  {
    std::lock_guard lock(m_lock);
    // Any share still held keeps the context; the last release takes it out of the kit.
    if (--m_users != 0) return;
    last.reset(std::exchange(m_context, nullptr));
  }
  // Outside the lock: the context waits for its event thread to end.
}

bool LibusbKit::HasContext() const {
  std::lock_guard lock(m_lock);
  return m_context != nullptr;
}

bool LibusbKit::Polls() const {
  std::lock_guard lock(m_lock);
  return m_context && m_context->Polls();
}

std::unique_ptr<IUSBTransfers> LibusbKit::OpenDevice(USBOpenError* error) {
  std::shared_ptr<LibusbContext> context = AcquireContext();
  // The acquired share ends on every return unless handed to the transfers object, so a kit that
  // finds no device keeps no context.
  if (!context) return nullptr;

  libusb_device** list = nullptr;
  const ssize_t n = libusb_get_device_list(context->Get(), &list);
  if (n < 0) return nullptr;
  libusb_device* found = nullptr;
  for (ssize_t i = 0; i < n && !found; ++i) {
    // Takes the first matching device, with a reference of its own that outlives freeing the list.
    if (IsOurs(list[i])) found = libusb_ref_device(list[i]);
  }
  libusb_free_device_list(list, 1);
  // A missing device sets no error; only a failed open or claim writes *error.
  if (!found) return nullptr;

  const uint8_t bus = libusb_get_bus_number(found);
  const uint8_t address = libusb_get_device_address(found);
  auto fail = [&](int code) -> std::unique_ptr<IUSBTransfers> {
    if (error) *error = USBOpenError{DevicePath(bus, address), static_cast<uint32_t>(code)};
    return nullptr;
  };

  libusb_device_handle* handle = nullptr;
  const int opened = libusb_open(found, &handle);
  // Endpoints are read while the device reference is still held.
  const std::vector<EndpointInfo> endpoints = EndpointsOf(found);
  libusb_unref_device(found);  // the handle keeps its own reference
  if (opened != LIBUSB_SUCCESS) return fail(opened);

  // A kernel driver bound to the interface would keep us from claiming it.
  libusb_set_auto_detach_kernel_driver(handle, 1);
  const auto pipes = BindPipes(endpoints);
  std::vector<int> claimed;
  for (const PipeBinding& pipe : pipes) {
    // Each interface is claimed once even if several pipes share it; a failed claim releases those
    // claimed so far and closes the handle.
    if (!pipe.present || std::ranges::count(claimed, pipe.interfaceNumber) != 0) continue;
    const int r = libusb_claim_interface(handle, pipe.interfaceNumber);
    if (r != LIBUSB_SUCCESS) {
      for (int number : claimed) libusb_release_interface(handle, number);
      libusb_close(handle);
      return fail(r);
    }
    claimed.push_back(pipe.interfaceNumber);
  }
  // The transfers object takes over the handle, the claimed interfaces and the context share.
  return std::make_unique<LibusbTransfers>(std::move(context), handle, DeviceKey(bus, address),
                                           pipes, std::move(claimed));
}

std::unique_ptr<IUSBDeviceNotification> LibusbKit::RegisterDeviceNotification(
    IUSBTransfers* device, std::function<void()> onChange) {
  LibusbTransfers* ours = nullptr;
  if (device) {
    // Only devices opened by a LibusbKit are accepted; any other device gets no watch, and no
    // context is created.
    ours = dynamic_cast<LibusbTransfers*>(device);
    if (!ours) return nullptr;
  }
  // A removal watch shares its device's context, while an arrival watch acquires one.
  std::shared_ptr<LibusbContext> context = ours ? ours->Context() : AcquireContext();
  if (!context) return nullptr;
  const uint64_t id = context->AddWatch(ours, std::move(onChange));
  return std::make_unique<LibusbNotification>(std::move(context), id);
}

}  // namespace yoxtel
