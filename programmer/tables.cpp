// The device list's tables: the type texts of the device families and the
// columns of the list.

#include "programmer/device_rows.h"

namespace {

struct FamilyType {
  const char* text;  // compared without regard to case
  DeviceFamily family;
};

// A Harva device reports "HARVA8x8" but is listed as "TZ4100K"; both name it.
constexpr FamilyType kFamilyTypes[] = {
    // text       family
    {"harva8x8", DeviceFamily::Harva},
    {"tz4100k",  DeviceFamily::Harva},
    {"qex",      DeviceFamily::Qex},
    {"kv-41",    DeviceFamily::Mirel},
    {"kv-13",    DeviceFamily::Wrendal},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

const DeviceListColumn kDeviceListColumns[kDeviceListColumnCount] = {
    // caption           format    base  samples
    {"IP-Address",       0x504144, 140, {"IP-Address", "555.555.555.555"}},
    {"Type",             0x104444,  50, {"Type", "QEX", "TZ4100K", "KV-41", "KV-13"}},
    {"Loaded version",   0x104444,  97, {"Loaded version", "[Unknown]", "build 55555"}},
    {"Latest version",   0x104444,  97, {"Latest version", "[Unknown]", "build 55555"}},
    {"Status",           0x104444,  80, {"Status", "up-to-date", "cancelled", "skipped"}},
};

DeviceFamily DeviceFamilyOfType(std::string_view typeText) {
  for (const FamilyType& type : kFamilyTypes) {
    if (SameIgnoringCase(typeText, type.text)) return type.family;
  }
  return DeviceFamily::None;
}

const char* DeviceTypeText(DeviceFamily family) {
  switch (family) {
    case DeviceFamily::Qex:
      return "QEX";
    case DeviceFamily::Harva:
      return "TZ4100K";
    case DeviceFamily::Mirel:
      return "KV-41";
    case DeviceFamily::Wrendal:
      return "KV-13";
    case DeviceFamily::None:
      break;
  }
  return "";
}
