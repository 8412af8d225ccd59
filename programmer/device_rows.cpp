#include "programmer/device_rows.h"

#include <algorithm>
#include <cstdio>

#include "programmer/firmware/firmware_version.h"
#include "programmer/protocol/version_query.h"

namespace {

std::string VersionText(IFirmwareVersion* version) {
  std::string text;
  if (version) version->GetText(&text);
  return text;
}

// A bare number is a build number, which the version rule reads only with
// its prefix.
bool IsNonzeroDecimal(const std::string& text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  return text.find_first_not_of('0') != std::string::npos;
}

}  // namespace

DeviceFamily DeviceFamilyOf(const CTreeListCore& list, const CTreeListItem* row) {
  const char* type = row ? list.GetItemText(row, 1) : nullptr;
  return type ? DeviceFamilyOfType(type) : DeviceFamily::None;
}

void SetUpDeviceListColumns(CTreeListCore& list, int32_t dialogUnit, int32_t listUnit) {
  list.SetStyle(kDeviceListStyle);
  if (listUnit <= 0) listUnit = 1;
  for (int32_t column = 0; column < kDeviceListColumnCount; ++column) {
    const DeviceListColumn& info = kDeviceListColumns[column];
    list.InsertColumn(info.caption, info.format, info.baseWidth * dialogUnit / listUnit);
    int32_t widest = 0;
    for (const char* sample : info.samples) {
      if (sample) widest = std::max(widest, list.GetTextWidth(sample));
    }
    if (column == 0) {
      // The address shares its cell with the tree button, the check box and
      // the image; a row in place shows how much they take.
      CTreeListItem* probe = list.InsertItem(info.samples[1]);
      widest += list.Column0Parts(*probe).text;
      TLRect rect;
      if (list.GetRowRect(probe, &rect)) widest = std::max(widest, rect.Width());
      list.DeleteItem(probe);
    }
    list.SetColumnWidth(column, widest + 12);
  }
  list.SetColumnEditType(0, 1);
}

DeviceRows::DeviceRows(CTreeListCore& list, FirmwareCollections collections, DeviceAccess access,
                       IDeviceRowsHost& host)
    : list_(list), collections_(std::move(collections)), access_(std::move(access)), host_(host) {
  list_.SetNotifyHandler([this](const TLNMHDR& record) { return OnNotify(record); }, list_.GetDlgCtrlId());
}

DeviceRows::~DeviceRows() {
  // The rows go while their notifications still reach us, so every
  // reference is released the one way.
  list_.DeleteAllItems();
  list_.SetNotifyHandler(nullptr, list_.GetDlgCtrlId());
}

void DeviceRows::DeleteAllRows() {
  list_.DeleteAllItems();
  // Nothing is left to program.
  UpdateButtonState();
}

std::string DeviceRows::LoadedVersionText(DeviceFamily family, const std::string& address) {
  if (family != DeviceFamily::Qex && family != DeviceFamily::Harva) return {};
  host_.SetWaitCursor(true);
  std::string text = QueryLoadedVersion(access_, address);
  host_.SetWaitCursor(false);
  return text;
}

void DeviceRows::AddDeviceRow(DeviceFamily family, const std::string& address,
                              const std::optional<std::string>& version) {
  CTreeListItem* row = list_.InsertItem(address.c_str());
  if (!row) return;

  // Qex and Harva devices are asked; a KV-41 unit told its version in its
  // reply. Both Qex and Harva texts are read by the Qex rule.
  std::optional<std::string> text = version;
  IFirmwareCol* reader = Collection(family);
  if (family == DeviceFamily::Qex || family == DeviceFamily::Harva) {
    text = LoadedVersionText(family, address);
    if (text->empty()) text.reset();
    if (text && IsNonzeroDecimal(*text)) text = "build_" + *text;
    reader = Collection(DeviceFamily::Qex);
  }
  Ref<IFirmwareVersion> loaded;
  if (text && reader) reader->ParseVersion(*text, &loaded);
  FillDeviceRow(row, family, loaded.get());

  if ((family == DeviceFamily::Qex || family == DeviceFamily::Harva) && scan_) {
    scan_->SendAttachedUnitScanRequest(address);
  }
}

void DeviceRows::FillDeviceRow(CTreeListItem* row, DeviceFamily family, IFirmwareVersion* loaded) {
  list_.SetItemText(row, 1, DeviceTypeText(family));

  Ref<IFirmwareInfo> latest;
  Ref<IFirmwareVersion> latestVersion;
  if (IFirmwareCol* collection = Collection(family)) collection->GetLatest(&latest);
  if (latest) latest->GetVersion(&latestVersion);

  Ref<IFirmwareVersion> shown(loaded);
  if (!shown) GetFirmwareVersionNA(&shown);
  list_.SetItemText(row, 2, loaded ? VersionText(loaded).c_str() : std::string(kUnknownVersion).c_str());
  list_.SetItemText(row, 3, latestVersion ? VersionText(latestVersion.get()).c_str() : "N/A");

  Ref<IFirmwareVersion> target = latestVersion;
  if (!target) GetFirmwareVersionNA(&target);
  const bool upToDate = shown->Compare(target.get()) != 1;
  // A row is checked only when there is a file to program: a checked row
  // without one would fail the Update and hold back the reboot of every
  // device.
  std::string path;
  const bool haveFile = latest && latest->GetPath(&path);
  if (upToDate) list_.SetItemText(row, 4, kUpToDateStatus);
  list_.SetCheck(row, !upToDate && haveFile);

  list_.Expand(row, TLEXP_EXPAND);
  SetFirmware(row, std::move(latest));
}

IFirmwareCol* DeviceRows::Collection(DeviceFamily family) const {
  return collections_ ? collections_(family) : nullptr;
}

bool DeviceRows::HasTopLevelRow(const std::string& address) { return FindTopLevelRow(address) != nullptr; }

CTreeListItem* DeviceRows::FindTopLevelRow(const std::string& address) const {
  for (CTreeListItem* row = list_.GetRootItem(); row; row = list_.GetNextSiblingItem(row)) {
    const char* text = list_.GetItemText(row, 0);
    if (text && address == text) return row;
  }
  return nullptr;
}

void DeviceRows::AddAttachedUnitRow(const std::string& parentAddress, uint32_t unitId,
                                    const std::string& versionDigits) {
  CTreeListItem* parent = FindTopLevelRow(parentAddress);
  if (!parent) return;
  char label[32];
  std::snprintf(label, sizeof label, "  ID=%u", unitId);
  CTreeListItem* row = list_.InsertItem(label, parent, TLPOS_LAST);
  if (!row) return;
  Ref<IFirmwareVersion> loaded;
  if (IFirmwareCol* collection = Collection(DeviceFamily::Wrendal)) {
    collection->ParseVersion("v" + versionDigits, &loaded);
  }
  FillDeviceRow(row, DeviceFamily::Wrendal, loaded.get());
}

void ForEachRowDepthFirst(const CTreeListCore& list, const std::function<bool(CTreeListItem* row)>& f) {
  for (CTreeListItem* row = list.GetRootItem(); row;) {
    if (!f(row)) return;
    if (CTreeListItem* child = list.GetChildItem(row)) {
      row = child;
      continue;
    }
    while (row && !list.GetNextSiblingItem(row)) row = list.GetParentItem(row);
    if (row) row = list.GetNextSiblingItem(row);
  }
}

void DeviceRows::UpdateButtonState() {
  bool any = false;
  ForEachRowDepthFirst(list_, [&](CTreeListItem* row) {
    any = list_.GetCheck(row) != 0;
    return !any;
  });
  host_.EnableUpdate(any);
}

IFirmwareInfo* DeviceRows::Firmware(const CTreeListItem* row) const {
  if (!row) return nullptr;
  auto it = firmware_.find(list_.GetItemData(row));
  return it == firmware_.end() ? nullptr : it->second.get();
}

void DeviceRows::SetFirmware(CTreeListItem* row, Ref<IFirmwareInfo> firmware) {
  firmware_.erase(list_.GetItemData(row));
  uint32_t key = 0;
  if (firmware) {
    // Keys are never 0 and never in use, also after the counter wraps.
    do {
      key = nextKey_++;
    } while (key == 0 || firmware_.count(key));
    firmware_.emplace(key, std::move(firmware));
  }
  list_.SetItemData(row, key);
}

void DeviceRows::OnCheckChanged(CTreeListItem* row) {
  IFirmwareInfo* firmware = Firmware(row);
  std::string path;
  if (list_.GetCheck(row) != 0 && (!firmware || !firmware->GetPath(&path))) {
    // The check goes before the message: while the message is up, replies
    // may change the list, and the row must not be touched afterwards.
    list_.SetCheck(row, false);
    host_.ShowMessage(kNoFirmwareMessage);
  }
  UpdateButtonState();
}

bool DeviceRows::Contains(const CTreeListItem* row) const {
  bool found = false;
  ForEachRowDepthFirst(list_, [&](CTreeListItem* r) {
    found = r == row;
    return !found;
  });
  return found;
}

void DeviceRows::OnClick(CTreeListItem* row, int32_t column) {
  if (row && column == 3) {
    // A row of no family has no files to offer; the button stays as it is.
    if (!Collection(DeviceFamilyOf(list_, row))) return;
    ChooseFirmware(row);
  } else if (!row && manualEntry_) {
    AddDeviceByHand();
  }
  UpdateButtonState();
}

void DeviceRows::ChooseFirmware(CTreeListItem* row) {
  IFirmwareCol* collection = Collection(DeviceFamilyOf(list_, row));
  TLRect cell;
  Ref<IEnumFirmwareInfo> files;
  if (!list_.GetItemRect(row, 3, &cell, false) || collection->Enumerate(&files) < 0 || !files) return;
  std::vector<std::string> versions;
  Ref<IFirmwareInfo> file;
  uint32_t fetched = 0;
  while (files->Next(std::span<Ref<IFirmwareInfo>>(&file, 1), &fetched) == S_OK && fetched == 1) {
    Ref<IFirmwareVersion> version;
    versions.push_back(file->GetVersion(&version) && version ? VersionText(version.get()) : std::string());
    file = nullptr;
  }
  if (versions.size() < 2) return;
  const char* current = list_.GetItemText(row, 3);
  std::string chosen;
  if (!host_.ChooseVersion(cell, versions, current ? current : "", &chosen)) return;
  // Replies may have changed the list while the choice was open.
  if (!Contains(row)) return;
  list_.SetItemText(row, 3, chosen.c_str());
  list_.SetCheck(row, false);
  Ref<IFirmwareInfo> firmware;
  if (!collection->FindByVersionText(chosen, &firmware)) firmware = nullptr;
  SetFirmware(row, std::move(firmware));
}

void DeviceRows::AddDeviceByHand() {
  uint8_t octet = 0;
  std::string type;
  if (!host_.AskNewDevice(&octet, &type)) return;
  char address[32];
  std::snprintf(address, sizeof address, "%d.%d.%d.%d", 192, 168, 0, octet);
  CTreeListItem* row = list_.InsertItem(address);
  if (!row) return;
  // The device is known now: no more sweeps that would clear it.
  if (scan_) scan_->StopRescan();
  list_.SetItemText(row, 1, type.c_str());
  const DeviceFamily family = DeviceFamilyOf(list_, row);
  if (family != DeviceFamily::None) {
    // Nothing is known of what it runs, so it starts checked.
    Ref<IFirmwareVersion> unknown;
    GetFirmwareVersionNA(&unknown);
    FillDeviceRow(row, family, unknown.get());
  }
  if (scan_) scan_->SendAttachedUnitScanRequest(address);
}

int32_t DeviceRows::OnNotify(const TLNMHDR& record) {
  switch (record.code) {
    case NM_CLICK: {
      const auto& click = static_cast<const TLNMITEM&>(record);
      OnClick(click.item, click.column);
      break;
    }
    case TLNM_CHECKCHANGED:
      OnCheckChanged(static_cast<const TLNMITEM&>(record).item);
      break;
    case TVN_DELETEITEM: {
      const CTreeListItem* row = static_cast<const TLNMITEM&>(record).item;
      if (row) firmware_.erase(list_.GetItemData(row));
      break;
    }
    default:
      break;
  }
  return 0;
}
