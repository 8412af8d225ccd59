// Only in the library's test build: puts a simulated device and clock behind
// the exports of the loaded library.

#include "usbtransport/usb_transfers.h"
#include "usbtransport/yoxtel.h"

extern "C" YOXTEL_API void YoxtelTestUseDevice(yoxtel::IUSBKit* kit, yoxtel::IClock* clock) {
  yoxtel::SetUSBEnvironment(kit, clock);
}
