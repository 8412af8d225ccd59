#include "netsetup/address_change.h"

#include <algorithm>
#include <array>
#include <optional>

#include "netsetup/socket_ex.h"
#include "netsetup/stored_network.h"

namespace wistra {

namespace {

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;

class WaitCursor {
 public:
  explicit WaitCursor(IChangeHost& host) : host_(host) { host_.SetWaitCursor(true); }
  ~WaitCursor() { host_.SetWaitCursor(false); }

 private:
  IChangeHost& host_;
};

std::span<const uint8_t> Part(const std::array<uint8_t, 50>& buffer, size_t count) {
  return {buffer.data(), count};
}

// The device's serial settings, asked on the command port of a Qex or Harva
// device whose firmware can tell them; nothing when it cannot or does not.
std::optional<SerialSettings> ReadSerialSettings(const DeviceRow& row, IChangeHost& host,
                                                 const ChangeOptions& options) {
  CSocketEx socket(options.receiveTimeoutMs, host.Pump());
  if (!socket.Create() || !socket.Connect(row.address, options.commandPort)) return std::nullopt;

  std::array<uint8_t, 50> buffer{};
  socket.Send(VersionCommand());
  host.Pause(200);
  int32_t version = 0;
  size_t n = ReadUntil(socket, buffer, '\n');
  if (n > 0) {
    version = ReadVersionNumber(Part(buffer, n));
    // The version answer has a second line, of no use here.
    std::array<uint8_t, 50> second{};
    ReadUntil(socket, second, '\n');
  }
  if (!ReportsSerialSettings(version)) return std::nullopt;

  socket.Send(ReadSerialCommand());
  host.Pause(200);
  n = ReadUntil(socket, buffer, kEtx);
  if (n == 0 || buffer[0] != kStx || buffer[n - 1] != kEtx) return std::nullopt;
  return ReadSerialReply(Part(buffer, n));
}

// Sends one change command and reads its five-byte acknowledgement.
bool SendAcknowledged(CSocketEx& socket, const std::optional<std::string>& command,
                      std::string_view head) {
  // Without a command (a MAC text that is not one) nothing goes out.
  if (!command) return false;
  if (socket.Send(*command) < 0) return false;
  std::array<uint8_t, 5> reply{};
  size_t n = ReceiveFull(socket, reply);
  return IsAcknowledged({reply.data(), n}, head);
}

ChangeOutcome ChangeOnCommandPort(const DeviceRow& row, uint32_t newIp, const std::string& newMac,
                                  IAddressDialog& dialog, IChangeHost& host,
                                  const ChangeOptions& options) {
  CSocketEx socket(options.receiveTimeoutMs, host.Pump());
  if (!socket.Create() || !socket.Connect(row.address, options.commandPort)) {
    return ChangeOutcome::kNoConnection;
  }
  bool ok = options.advanced
                ? SendAcknowledged(socket, SetMacAndAddressCommand(newMac, newIp), "NO")
                : SendAcknowledged(socket, SetAddressCommand(newIp), "nO");
  // Some firmware takes the address only together with a MAC address.
  if (!ok) ok = SendAcknowledged(socket, SetMacAndAddressCommand(newMac, newIp), "NO");

  SerialSettings serial;
  if (dialog.GetSerial(&serial)) {
    socket.Send(SetSerialCommand(serial));
    std::array<uint8_t, 20> reply{};
    size_t n = ReadUntil(socket, reply, kEtx);
    bool serialOk = n == 5 && reply[0] == kStx && reply[1] == 'S' && reply[2] == 'O';
    // Both changes have to be taken before the device may restart with them:
    // an accepted serial change does not make a refused address change good.
    ok = ok && serialOk;
  }
  if (!ok) {
    // Without a word the user could not tell a refused change from one that
    // is still to come.
    host.ShowMessage(kChangeErrorMessage);
    return ChangeOutcome::kNotAccepted;
  }
  host.ShowMessage(kChangeSuccessMessage);
  socket.Send(RebootCommand());
  return ChangeOutcome::kChanged;
}

ChangeOutcome ChangeThroughLoader(const DeviceRow& row, uint32_t newIp, const std::string& newMac,
                                  IChangeHost& host, const ChangeOptions& options) {
  std::array<uint8_t, kLoaderGreetingSize> greeting{};
  {
    CSocketEx socket(options.receiveTimeoutMs, host.Pump());
    if (!socket.Create() || !socket.Connect(row.address, options.loaderPort)) {
      return ChangeOutcome::kNoConnection;
    }
    ReceiveFull(socket, greeting);
    socket.Send(LoaderOpenCommand);
    socket.Send(EnterLoaderCommand);
  }
  // The unit restarts into its loader.
  host.Pause(1000);

  CSocketEx socket(options.receiveTimeoutMs, host.Pump());
  if (!socket.Create() || !socket.Connect(row.address, options.loaderPort)) {
    return ChangeOutcome::kNoConnection;
  }
  ReceiveFull(socket, greeting);
  socket.Send(LoaderOpenCommand);

  ChangeOutcome outcome = ChangeOutcome::kNotAccepted;
  if (std::optional<std::string> command = LoaderSetMacAndAddressCommand(newMac, newIp)) {
    socket.Send(*command);
    std::array<uint8_t, 10> reply{};
    size_t n = ReceiveFull(socket, reply);
    std::string_view answer(reinterpret_cast<const char*>(reply.data()), n);
    if (answer == LoaderSuccess) outcome = ChangeOutcome::kChanged;
  }
  if (outcome == ChangeOutcome::kChanged) {
    host.ShowMessage(kChangeSuccessMessage);
    socket.Send(BootCommand);
    host.Pause(2000);
  } else {
    host.ShowMessage(kChangeErrorMessage);
  }
  socket.Close();

  host.ClearDeviceList();
  // The old address no longer belongs to that MAC address, and the new one
  // may have belonged to another.
  host.ForgetNeighbour(row.address);
  if (newIp != row.address) host.ForgetNeighbour(newIp);
  return outcome;
}

}  // namespace

ChangeOutcome ChangeDeviceAddress(const std::vector<DeviceRow>& rows, int32_t selected,
                                  IChangeHost& host, const ChangeOptions& options) {
  if (selected < 0 || static_cast<size_t>(selected) >= rows.size()) {
    return ChangeOutcome::kNothingSelected;
  }
  const DeviceRow row = rows[static_cast<size_t>(selected)];
  auto sameAddress = std::count_if(rows.begin(), rows.end(),
                                   [&](const DeviceRow& r) { return r.address == row.address; });
  if (sameAddress != 1) {
    host.ShowMessage(kDuplicateAddressMessage);
    return ChangeOutcome::kDuplicateAddress;
  }

  const bool commandPort = row.kind == DeviceKind::Qex || row.kind == DeviceKind::Harva;
  std::optional<SerialSettings> serial;
  if (commandPort) {
    WaitCursor wait(host);
    serial = ReadSerialSettings(row, host, options);
  }

  uint32_t network = 0;
  uint32_t mask = 0;
  LoadStoredNetwork(host.SettingsPath(), &network, &mask);

  AddressDialogForm form = options.advanced ? AddressDialogForm::Advanced
                           : commandPort    ? AddressDialogForm::WithSerial
                                            : AddressDialogForm::WithoutSerial;
  std::unique_ptr<IAddressDialog> dialog = host.CreateAddressDialog(form);
  if (!dialog) return ChangeOutcome::kCancelled;
  dialog->SetStoredNetwork(network, mask);
  dialog->SetCurrentAddress(row.address, row.mac);
  if (serial && serial->baud != 0) dialog->SetSerial(*serial);
  if (dialog->DoModal() != kIdOk) return ChangeOutcome::kCancelled;

  WaitCursor wait(host);
  uint32_t newIp = 0;
  std::string newMac;
  dialog->GetNewAddress(&newIp, &newMac);
  if (commandPort) return ChangeOnCommandPort(row, newIp, newMac, *dialog, host, options);
  return ChangeThroughLoader(row, newIp, newMac, host, options);
}

}  // namespace wistra
