#include "programmer/protocol/discovery_scan.h"

#include "platform/diagnostics.h"
#include "platform/ipv4.h"

DiscoveryScan::DiscoveryScan(IScanSocket& socket, IScanTimer& timer, IDeviceList& list,
                             InterfaceLister lister, uint16_t port)
    : socket_(socket), timer_(timer), list_(list), lister_(std::move(lister)), port_(port) {}

bool DiscoveryScan::EnsureSocket() { return socket_.IsOpen() || socket_.Open(); }

void DiscoveryScan::StartScan() {
  // Without a socket the list is still cleared and the timer still runs: the
  // next tick tries again.
  bool haveSocket = EnsureSocket();
  list_.DeleteAllRows();
  timer_.Start(kRescanMilliseconds);
  if (!haveSocket) return;
  DatagramSend send = [this](uint32_t address, uint16_t port, std::span<const uint8_t> data) {
    return socket_.SendTo(address, port, data);
  };
  SendScanRequests(lister_, send, port_);
}

bool DiscoveryScan::SendAttachedUnitScanRequest(const std::string& address) {
  // A text that is no address must not become a send to some other host.
  std::optional<uint32_t> target = ParseIpv4(address);
  if (!target) return false;
  if (!EnsureSocket()) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(AttachedUnitScanRequest.data());
  return socket_.SendTo(*target, port_, {bytes, AttachedUnitScanRequest.size()});
}

void DiscoveryScan::OnDiscoveryReply(std::span<const uint8_t> datagram, const DatagramPeer& from) {
  std::optional<DiscoveryReply> reply = ParseDiscoveryReply(datagram);
  if (!reply) return;
  std::string address = reply->AddressText();
  // Devices may answer from another address than the one they report; the
  // row shows the reported one, as it always has.
  if (address != FormatIpv4(from.address)) {
    DiagnosticLog("Discovery reply from %s reports the address %s", FormatIpv4(from.address).c_str(),
                  address.c_str());
  }

  switch (reply->tag) {
    case DeviceTypeTag::Qex:
      timer_.Stop();
      list_.AddDeviceRow(DeviceFamily::Qex, address, std::nullopt);
      break;
    case DeviceTypeTag::Harva:
      timer_.Stop();
      list_.AddDeviceRow(DeviceFamily::Harva, address, std::nullopt);
      break;
    case DeviceTypeTag::Mirel:
      timer_.Stop();
      list_.AddDeviceRow(DeviceFamily::Mirel, address, reply->version);
      break;
    case DeviceTypeTag::AttachedUnitList:
      if (!list_.HasTopLevelRow(address)) return;
      for (const AttachedUnit& unit : reply->units) {
        list_.AddAttachedUnitRow(address, unit.unitId, unit.version);
      }
      break;
  }
  list_.UpdateButtonState();
}
