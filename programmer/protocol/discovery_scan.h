#pragma once
// Pennock's scan cycle: the sweep over every local subnet, repeated every
// 5000 ms until a device answers, and the handling of each reply for the
// device list. Everything runs on the thread of the event loop that delivers
// the replies; the socket, the timer and the device list are the dialog's.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/discovery_protocol.h"
#include "platform/udp_socket.h"
#include "programmer/device_family.h"

// The scan socket as the cycle uses it.
class IScanSocket {
 public:
  virtual ~IScanSocket() = default;
  virtual bool IsOpen() const = 0;
  // Opens on a port the system picks with broadcasting on; replies then reach
  // DiscoveryScan::OnDiscoveryReply.
  virtual bool Open() = 0;
  virtual bool SendTo(uint32_t address, uint16_t port, std::span<const uint8_t> data) = 0;
};

// Timer 0 of the dialog.
class IScanTimer {
 public:
  virtual ~IScanTimer() = default;
  virtual void Start(int32_t milliseconds) = 0;
  virtual void Stop() = 0;
};

// What the replies become: rows of the device list.
class IDeviceList {
 public:
  virtual ~IDeviceList() = default;
  virtual void DeleteAllRows() = 0;
  // A top-level row of a Qex processor, Harva device or KV-41 unit; `version`
  // is the KV-41 reply's version text, when it has one.
  virtual void AddDeviceRow(DeviceFamily family, const std::string& address,
                            const std::optional<std::string>& version) = 0;
  // Whether a top-level row shows exactly this address text.
  virtual bool HasTopLevelRow(const std::string& address) = 0;
  // A KV-13 row beneath the first top-level row showing `parentAddress`.
  virtual void AddAttachedUnitRow(const std::string& parentAddress, uint32_t unitId,
                                  const std::string& versionDigits) = 0;
  virtual void UpdateButtonState() = 0;
};

class DiscoveryScan {
 public:
  static constexpr int32_t kRescanMilliseconds = 5000;

  // `lister` gives the interfaces to sweep; `port` is the devices' port
  // (DiscoveryPort except in tests that cannot use it).
  DiscoveryScan(IScanSocket& socket, IScanTimer& timer, IDeviceList& list, InterfaceLister lister,
                uint16_t port = DiscoveryPort);

  // Opens the scan socket when needed, clears the list, (re)starts the timer
  // and sweeps every usable interface. Run again on every timer tick.
  void StartScan();

  // No further sweeps until the next StartScan.
  void StopRescan() { timer_.Stop(); }

  // "nacS" to one device, opening the scan socket first when needed. False
  // when the text is not an IPv4 address or the send fails.
  bool SendAttachedUnitScanRequest(const std::string& address);

  // One datagram that arrived on the scan socket.
  void OnDiscoveryReply(std::span<const uint8_t> datagram, const DatagramPeer& from);

 private:
  bool EnsureSocket();

  IScanSocket& socket_;
  IScanTimer& timer_;
  IDeviceList& list_;
  InterfaceLister lister_;
  uint16_t port_;
};
