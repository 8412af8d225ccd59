/*
 * Runs a DiscoveryScan over a real datagram socket and a Qt timer, with the session serving as
 * both its socket and its timer.
 */
#include "programmer/protocol/discovery_session.h"

DiscoverySession::DiscoverySession(IDeviceList& list, InterfaceLister lister, uint16_t port)
    : scan_(*this, *this, list, std::move(lister), port) {
  // Each tick runs a full StartScan, which restarts the timer, so sweeps repeat until a device
  // reply stops it.
  QObject::connect(&timer_, &QTimer::timeout, [this] { scan_.StartScan(); });
}

DiscoverySession::~DiscoverySession() { timer_.stop(); }

bool DiscoverySession::Open() {
  if (!sock_.Create(0, 0)) return false;
  if (!sock_.SetBroadcast(true)) {
    // The socket is closed on failure, so IsOpen stays false and the next scan tries Open again.
    sock_.Close();
    return false;
  }
  sock_.SetCallback([this](std::span<const uint8_t> data, const DatagramPeer& from) {
    scan_.OnDiscoveryReply(data, from);
  });
  return true;
}
