#include <atomic>
#include <chrono>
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
// Holds no libusb context of its own: one lives only while a device object
// uses it, so loading the library touches no USB.
LibusbKit g_libusbKit;
std::atomic<IUSBKit*> g_kit{nullptr};
std::atomic<IClock*> g_clock{nullptr};

}  // namespace

IClock& SystemClock() { return g_steadyClock; }

void SetUSBEnvironment(IUSBKit* kit, IClock* clock) {
  g_kit.store(kit);
  g_clock.store(clock);
}

IUSBKit& CurrentUSBKit() {
  IUSBKit* kit = g_kit.load();
  return kit ? *kit : g_libusbKit;
}

IClock& CurrentClock() {
  IClock* clock = g_clock.load();
  return clock ? *clock : g_steadyClock;
}

}  // namespace yoxtel
