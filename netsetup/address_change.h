#pragma once
// The change procedure behind "&Change to...": reads the selected device's
// serial settings, lets the user pick the new address in an address dialog,
// sends the change commands and asks the device to restart. Qex processors
// and Harva devices are changed on the command port, KV-41 units through
// their loader. Everything runs on the user-interface thread; the waits pump
// through the host.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "netsetup/change_commands.h"
#include "netsetup/device_scan.h"
#include "platform/tcp_client.h"

namespace wistra {

inline constexpr char kDuplicateAddressMessage[] =
    "There are more than two devices with the same IP address.\nIP address cannot be changed.";
inline constexpr char kChangeSuccessMessage[] =
    "Successful!!\n\nNew setting will be reflected after rebooting.\n\nClick OK to Reboot";
inline constexpr char kChangeErrorMessage[] = "Error!!";

inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdCancel = 2;

// The procedure's view of an address dialog (simple or advanced).
class IAddressDialog {
 public:
  virtual ~IAddressDialog() = default;
  virtual void SetStoredNetwork(uint32_t network, uint32_t mask) = 0;
  virtual void SetCurrentAddress(uint32_t address, const std::string& mac) = 0;
  virtual void SetSerial(const SerialSettings& serial) = 0;
  // kIdOk or kIdCancel.
  virtual int32_t DoModal() = 0;
  virtual void GetNewAddress(uint32_t* address, std::string* mac) = 0;
  // Whether serial settings were given with SetSerial; the values are those
  // the dialog showed when it closed.
  virtual bool GetSerial(SerialSettings* serial) = 0;
};

enum class AddressDialogForm { Advanced, WithSerial, WithoutSerial };

// What the main dialog lends the procedure.
class IChangeHost {
 public:
  virtual ~IChangeHost() = default;
  virtual std::unique_ptr<IAddressDialog> CreateAddressDialog(AddressDialogForm form) = 0;
  // A message box with an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void SetWaitCursor(bool on) = 0;
  // Deletes every row of the device list and disables "&Change to...".
  virtual void ClearDeviceList() = 0;
  // The PC forgets the link-layer pairing of an address that changed hands.
  virtual void ForgetNeighbour(uint32_t address) = 0;
  // A pause that does not pump.
  virtual void Pause(int32_t milliseconds) = 0;
  // Keeps the window alive while a socket waits; may be empty.
  virtual TcpClient::Pump Pump() = 0;
  // The stored network's file; empty when there is none.
  virtual std::string SettingsPath() = 0;
};

struct ChangeOptions {
  bool advanced = false;
  uint16_t commandPort = CommandPort;
  uint16_t loaderPort = LoaderPort;
  int32_t receiveTimeoutMs = 3000;
};

enum class ChangeOutcome {
  kNothingSelected,
  kDuplicateAddress,
  kCancelled,
  kNoConnection,   // after the dialog: nothing, or only part, was sent
  kNotAccepted,    // the device did not acknowledge the change
  kChanged,        // acknowledged; the device was asked to restart
};

// `selected` indexes `rows`; -1 when no row is selected.
ChangeOutcome ChangeDeviceAddress(const std::vector<DeviceRow>& rows, int32_t selected,
                                  IChangeHost& host, const ChangeOptions& options);

}  // namespace wistra
