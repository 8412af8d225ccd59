#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "usbtransport/libusb_kit.h"
#include "usbtransport/usb_transfers.h"

namespace yoxtel {

namespace {

class SteadyClock final : public IClock {
 public:
  uint32_t NowMs() override {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
  }
  void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

SteadyClock g_steadyClock;
std::atomic<IUSBKit*> g_kit{nullptr};
std::atomic<IClock*> g_clock{nullptr};

// Holds no libusb context of its own: one lives only while a device object
// uses it, so loading the library touches no USB. Built in static storage
// and never destroyed, so that a device object the client left alive can
// still reach it while it is taken down at exit; the storage goes with the
// library.
LibusbKit& DefaultKit() {
  alignas(LibusbKit) static unsigned char storage[sizeof(LibusbKit)];
  static LibusbKit* const kit = new (storage) LibusbKit;
  return *kit;
}

}  // namespace

IClock& SystemClock() { return g_steadyClock; }

void SetUSBEnvironment(IUSBKit* kit, IClock* clock) {
  g_kit.store(kit);
  g_clock.store(clock);
}

IUSBKit& CurrentUSBKit() {
  IUSBKit* kit = g_kit.load();
  return kit ? *kit : DefaultKit();
}

IClock& CurrentClock() {
  IClock* clock = g_clock.load();
  return clock ? *clock : g_steadyClock;
}

}  // namespace yoxtel
