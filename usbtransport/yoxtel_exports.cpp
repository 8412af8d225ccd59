// The six C functions of the library. One device object is live at a time;
// the client's handle must be the one the last CreateUSB returned.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "usbtransport/orvane_usb.h"
#include "usbtransport/yoxtel.h"

using yoxtel::COrvaneUSB;
using yoxtel::kUnknownHandle;
using yoxtel::PacketQueue;
using yoxtel::PacketQueues;
using yoxtel::USBPacket;

namespace {

// The live object is shared with exports that are still running on other
// threads (a callback on the worker thread, say), so that destroying it never
// pulls it from under them. Handles are numbers rather than addresses: a
// handle of an earlier object never matches a later one, even where the
// later one reuses the memory.
std::mutex g_liveLock;
std::shared_ptr<COrvaneUSB> g_live;
uintptr_t g_liveHandle = 0;
uintptr_t g_lastHandle = 0;

std::atomic<USBNotifyCallback> g_callback{nullptr};

std::shared_ptr<COrvaneUSB> Lookup(void* handle) {
  std::lock_guard lock(g_liveLock);
  const auto value = reinterpret_cast<uintptr_t>(handle);
  if (value == 0 || value != g_liveHandle) return nullptr;
  return g_live;
}

void ForwardToClient(int32_t code, uintptr_t /*context*/) {
  if (USBNotifyCallback callback = g_callback.load()) callback(code);
}

// Notifications stop first, then the monitor, then the worker; the object
// itself goes with the last export that still holds it.
void Retire(const std::shared_ptr<COrvaneUSB>& device) {
  device->SetNotification(nullptr, 0);
  g_callback.store(nullptr);
  device->StopMonitor();
  device->CloseDevice();
}

// A notification runs on a thread of the device object (or, for the first
// opening, inside SetCallback), which cannot wait for its own end.
bool InNotification() {
  return yoxtel::TransferWorker::OnWorkerThread() ||
         yoxtel::CMonitorUSBDeviceHiddenWindow::OnMonitorThread();
}

int32_t TakeNext(void* handle, PacketQueue PacketQueues::*queue, uint32_t* sequence,
                 uint32_t* value, uint32_t* type, uint32_t* result, void* buffer,
                 uint32_t* length) {
  const std::shared_ptr<COrvaneUSB> device = Lookup(handle);
  if (!device) return kUnknownHandle;
  const std::unique_ptr<USBPacket> packet = device->TakeOldest(queue);
  if (!packet) return 0;

  if (sequence) *sequence = packet->sequence;
  if (value) *value = packet->value;
  if (type) *type = packet->type;
  if (result) *result = packet->result;
  // No buffer or no length: the caller has room for nothing.
  const uint32_t capacity = (buffer && length) ? *length : 0;
  uint32_t count;
  if (packet->bulkLength != 0) {
    count = std::min<uint32_t>(capacity, packet->bulkCount);
    if (count) std::memcpy(buffer, packet->bulkBuffer.data(), count);
  } else {
    count = std::min<uint32_t>(capacity, packet->inlineLength);
    if (count) std::memcpy(buffer, packet->inlineData.data(), count);
  }
  if (length) *length = count;
  return 1;
}

}  // namespace

extern "C" {

void* CreateUSB(void) {
  // From inside a notification the old object could not stop its own thread.
  if (InNotification()) return nullptr;

  std::shared_ptr<COrvaneUSB> previous;
  {
    std::lock_guard lock(g_liveLock);
    previous = std::move(g_live);
    g_liveHandle = 0;
  }
  if (previous) Retire(previous);
  previous.reset();

  std::shared_ptr<COrvaneUSB> device;
  try {
    device = std::make_shared<COrvaneUSB>(yoxtel::CurrentUSBKit(), yoxtel::CurrentClock());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::lock_guard lock(g_liveLock);
  g_live = std::move(device);
  g_liveHandle = ++g_lastHandle;
  return reinterpret_cast<void*>(g_liveHandle);
}

int32_t DestroyUSB(void* handle) {
  std::shared_ptr<COrvaneUSB> device;
  {
    std::lock_guard lock(g_liveLock);
    const auto value = reinterpret_cast<uintptr_t>(handle);
    if (value == 0 || value != g_liveHandle) return kUnknownHandle;
    if (InNotification()) return yoxtel::E_FAIL;
    device = std::move(g_live);
    g_liveHandle = 0;
  }
  Retire(device);
  return yoxtel::S_OK;
}

int32_t GetNextFinishedPacket(void* handle, uint32_t* sequence, uint32_t* value, uint32_t* type,
                              uint32_t* result, void* buffer, uint32_t* length) {
  return TakeNext(handle, &PacketQueues::finished, sequence, value, type, result, buffer, length);
}

int32_t GetNextRxPacket(void* handle, uint32_t* sequence, uint32_t* value, uint32_t* type,
                        uint32_t* result, void* buffer, uint32_t* length) {
  return TakeNext(handle, &PacketQueues::rx, sequence, value, type, result, buffer, length);
}

int32_t SetCallback(void* handle, USBNotifyCallback callback) {
  const std::shared_ptr<COrvaneUSB> device = Lookup(handle);
  if (!device) return kUnknownHandle;
  g_callback.store(callback);
  if (!callback) {
    device->SetNotification(nullptr, 0);
    return yoxtel::S_OK;
  }
  device->SetNotification(&ForwardToClient, reinterpret_cast<uintptr_t>(handle));
  device->StartMonitor();
  return yoxtel::S_OK;
}

int32_t StartTransaction(void* handle, uint8_t type, uint16_t value, const void* data,
                         uint16_t length, uint32_t timeoutMs) {
  const std::shared_ptr<COrvaneUSB> device = Lookup(handle);
  if (!device) return kUnknownHandle;
  std::unique_ptr<USBPacket> packet;
  const int32_t hr = yoxtel::MakeTransaction(type, value, data, length, timeoutMs, &packet);
  if (hr != yoxtel::S_OK) return hr;
  device->QueueTransaction(std::move(packet));
  return yoxtel::S_OK;
}

}  // extern "C"
