#pragma once
// The rows of Pennock's device list, without a window: what the discovery
// replies become in the tree list (address, type, loaded and latest firmware
// version, status, check box), the firmware each row will be programmed
// with, and the rule that only a row with firmware may be checked. The main
// dialog puts a CTreeListCtrl under it; tests use the bare core.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ref.h"
#include "programmer/device_family.h"
#include "programmer/firmware/firmware_interfaces.h"
#include "programmer/protocol/discovery_scan.h"
#include "programmer/protocol/progress_job.h"
#include "programmer/treelist/tree_list_core.h"

// The family of a row from its type text, compared without regard to case:
// "harva8x8" and "tz4100k" Harva, "qex" Qex, "kv-41" KV-41, "kv-13" KV-13,
// anything else None.
DeviceFamily DeviceFamilyOfType(std::string_view typeText);
DeviceFamily DeviceFamilyOf(const CTreeListCore& list, const CTreeListItem* row);

// The type text a row of the family shows; empty for None.
const char* DeviceTypeText(DeviceFamily family);

// One column of the device list: caption, format bits, the width it is
// inserted with (in the dialog's character units) and the texts it must
// show in full.
struct DeviceListColumn {
  const char* caption;
  uint32_t format;
  int32_t baseWidth;
  const char* samples[5];  // null ends the list early
};
inline constexpr int32_t kDeviceListColumnCount = 5;
extern const DeviceListColumn kDeviceListColumns[kDeviceListColumnCount];

// The device list's control style: tree column, alternating rows, several
// selected rows, grid lines, check boxes, item images, header drag, no check
// propagation among others.
inline constexpr uint32_t kDeviceListStyle = 0xF06F77F9;

// Sets the style, inserts the five columns, each as wide as its widest
// sample text plus 12 (column 0 also room for the check box, image and tree
// button in front of its text), and makes column 0 editable by the edit
// control. `dialogUnit` over `listUnit` scales the base widths, as the
// dialog's character width over the list's.
void SetUpDeviceListColumns(CTreeListCore& list, int32_t dialogUnit, int32_t listUnit);

// What the rows need of the window around them.
class IDeviceRowsHost {
 public:
  virtual ~IDeviceRowsHost() = default;
  virtual void EnableUpdate(bool on) = 0;
  // A modal message to the user.
  virtual void ShowMessage(const std::string& text) = 0;
  // Around each version query, which holds the thread for up to its timeout.
  virtual void SetWaitCursor(bool on) = 0;
  // The version choice laid over a row's cell (in the list's coordinates),
  // `current` preselected: true with the user's pick.
  virtual bool ChooseVersion(const TLRect& /*cell*/, const std::vector<std::string>& /*versions*/,
                             const std::string& /*current*/, std::string* /*chosen*/) {
    return false;
  }
  // "Add device": true with the last octet of the address and the type text.
  virtual bool AskNewDevice(uint8_t* /*octet*/, std::string* /*typeText*/) { return false; }
};

// Every row, at any depth: each row, then its children, then its next
// sibling; stops early when `f` returns false.
void ForEachRowDepthFirst(const CTreeListCore& list, const std::function<bool(CTreeListItem* row)>& f);

// The family's firmware catalog; null for None.
using FirmwareCollections = std::function<IFirmwareCol*(DeviceFamily family)>;

inline constexpr char kNoFirmwareMessage[] = "No firmware available.";
inline constexpr char kUpToDateStatus[] = "up-to-date";

class DeviceRows : public IDeviceList {
 public:
  // Installs its notification handler on `list`; `access` reaches the
  // devices for the version query.
  DeviceRows(CTreeListCore& list, FirmwareCollections collections, DeviceAccess access,
             IDeviceRowsHost& host);
  ~DeviceRows() override;

  DeviceRows(const DeviceRows&) = delete;
  DeviceRows& operator=(const DeviceRows&) = delete;

  // Where a Qex or Harva row asks for the KV-13 units behind its device.
  void BindScan(DiscoveryScan* scan) { scan_ = scan; }
  // A click beside the rows adds a device typed in by hand (switch E).
  void SetManualEntry(bool on) { manualEntry_ = on; }

  // IDeviceList
  void DeleteAllRows() override;
  void AddDeviceRow(DeviceFamily family, const std::string& address,
                    const std::optional<std::string>& version) override;
  bool HasTopLevelRow(const std::string& address) override;
  void AddAttachedUnitRow(const std::string& parentAddress, uint32_t unitId,
                          const std::string& versionDigits) override;
  void UpdateButtonState() override;

  // The first top-level row showing exactly this address text.
  CTreeListItem* FindTopLevelRow(const std::string& address) const;

  // Fills columns 1 to 4, the check box, the expansion and the firmware of
  // a row whose column 0 is set: `loaded` null shows "[Unknown]" and counts
  // as no version at all.
  void FillDeviceRow(CTreeListItem* row, DeviceFamily family, IFirmwareVersion* loaded);

  // The firmware a row will be programmed with; null when it has none.
  IFirmwareInfo* Firmware(const CTreeListItem* row) const;
  // Gives a row other firmware (or none), releasing what it held.
  void SetFirmware(CTreeListItem* row, Ref<IFirmwareInfo> firmware);
  // Firmware references the rows hold, for the check that closing frees them.
  size_t HeldFirmwareCount() const { return firmware_.size(); }

  // The list's notifications: a row's check box toggled by the user, a row
  // deleted, a click.
  int32_t OnNotify(const TLNMHDR& record);

  // A click on a row's "Latest version" cell offers the family's other
  // firmware files; a click beside the rows, with manual entry, adds a
  // device typed in by hand.
  void OnClick(CTreeListItem* row, int32_t column);

 private:
  // Null for None, or when no catalogs were given.
  IFirmwareCol* Collection(DeviceFamily family) const;
  void OnCheckChanged(CTreeListItem* row);
  std::string LoadedVersionText(DeviceFamily family, const std::string& address);
  void ChooseFirmware(CTreeListItem* row);
  void AddDeviceByHand();
  bool Contains(const CTreeListItem* row) const;

  CTreeListCore& list_;
  FirmwareCollections collections_;
  DeviceAccess access_;
  IDeviceRowsHost& host_;
  DiscoveryScan* scan_ = nullptr;
  bool manualEntry_ = false;
  // Item data is a key into this table, 0 for none: a row's data word
  // cannot hold the reference itself.
  std::map<uint32_t, Ref<IFirmwareInfo>> firmware_;
  uint32_t nextKey_ = 1;
};
