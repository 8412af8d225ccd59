#pragma once
// The scan cycle on the Qt event loop: Pennock's scan socket and its timer 0
// around a DiscoveryScan. The main dialog owns one for its whole life.

#include <QTimer>
#include <cstdint>

#include "platform/return_sock.h"
#include "programmer/protocol/discovery_scan.h"

class DiscoverySession : private IScanSocket, private IScanTimer {
 public:
  DiscoverySession(IDeviceList& list, InterfaceLister lister, uint16_t port = DiscoveryPort);
  ~DiscoverySession() override;

  DiscoveryScan& scan() { return scan_; }
  // Whether timer 0 is running, that is, no device has answered yet.
  bool rescanning() const { return timer_.isActive(); }

 private:
  bool IsOpen() const override { return sock_.IsOpen(); }
  bool Open() override;
  bool SendTo(uint32_t address, uint16_t port, std::span<const uint8_t> data) override {
    return sock_.SendTo(address, port, data);
  }
  void Start(int32_t milliseconds) override { timer_.start(milliseconds); }
  void Stop() override { timer_.stop(); }

  CReturnSock sock_;
  QTimer timer_;
  DiscoveryScan scan_;
};
