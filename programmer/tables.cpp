// The device list's tables: the type texts of the device families and the
// columns of the list; and the Formatter dialog's controls.

#include "programmer/device_rows.h"
#include "programmer/formatter_controls.h"

namespace {

// One accepted type text and the family it names; several rows may name one family.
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

// Only ASCII A to Z are folded, so texts with other letters must match exactly; different lengths
// never match.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// One row per list column, in display order; the Type samples are the texts DeviceTypeText returns
// and the version samples include kUnknownVersion's text.
const DeviceListColumn kDeviceListColumns[kDeviceListColumnCount] = {
    // caption           format    base  samples
    {"IP-Address",       0x504144, 140, {"IP-Address", "555.555.555.555"}},
    {"Type",             0x104444,  50, {"Type", "QEX", "TZ4100K", "KV-41", "KV-13"}},
    {"Loaded version",   0x104444,  97, {"Loaded version", "[Unknown]", "build 55555"}},
    {"Latest version",   0x104444,  97, {"Latest version", "[Unknown]", "build 55555"}},
    {"Status",           0x104444,  80, {"Status", "up-to-date", "cancelled", "skipped"}},
};

// Linear scan of kFamilyTypes, first match wins: "HARVA8X8" and "TZ4100K" both give Harva; any
// text not in the table, the empty one included, gives None.
DeviceFamily DeviceFamilyOfType(std::string_view typeText) {
  for (const FamilyType& type : kFamilyTypes) {
    if (SameIgnoringCase(typeText, type.text)) return type.family;
  }
  return DeviceFamily::None;
}

// The text the list shows, which is not always what the device reported: a device typed "HARVA8x8"
// comes back as "TZ4100K". None and any value outside the switch give an empty string.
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

namespace {

using K = FormatterControlKind;
// Each layout's bit, ORed together in the last column of kFormatterControls to say which layouts
// show a control.
constexpr uint8_t kSh3 = LayoutBit(FormatterLayout::kSh3);
constexpr uint8_t kSh2a = LayoutBit(FormatterLayout::kSh2a);
constexpr uint8_t kBoot = LayoutBit(FormatterLayout::kBootImage);

// The layouts stack their part frames from the top, so frames of different
// layouts share places.
constexpr FormatterControl kFormatterControls[] = {
    // id   kind          text                                  x    y    w    h   shown in
    {1025, K::kGroup,    "Firmware for MPU(SH-3)",              7,   7, 292,  34, kSh3 | kSh2a},
    {1017, K::kZone,     "Drop a .mot file here",              14,  19, 278,  16, kSh3 | kSh2a},
    {1024, K::kGroup,    "Firmware for DSP(C6713)",             7,  45, 292,  34, kSh3 | kSh2a},
    {1018, K::kZone,     "Drop a .mot file here",              14,  57, 278,  16, kSh3 | kSh2a},
    {1026, K::kGroup,    "FPGA configuration file(XC2S150E)",   7,  83, 292,  34, kSh3},
    {1019, K::kZone,     "Drop a .bit file here",              14,  95, 278,  16, kSh3},
    {1034, K::kGroup,    "Default NetList",                     7,  83, 292,  34, kSh2a},
    {1035, K::kZone,     "Drop a .bin file here",              14,  95, 278,  16, kSh2a},
    {1028, K::kGroup,    "Default Project File",                7, 121, 292,  34, kSh2a},
    {1029, K::kZone,     "Drop a .bin file here",              14, 133, 278,  16, kSh2a},
    {1030, K::kGroup,    "Boot Image",                          7,   7, 292,  34, kBoot},
    {1031, K::kZone,     "Drop a .bin file here",              14,  19, 278,  16, kBoot},
    {1032, K::kGroup,    "Recovery Image",                      7,  45, 292,  34, kBoot},
    {1033, K::kZone,     "Drop a .bin file here",              14,  57, 278,  16, kBoot},
    {0,    K::kStatic,   "Output filename :",                   7, 166, 100,   8, kShownInAll},
    {1015, K::kEdit,     "",                                    7, 177, 230,  14, kShownInAll},
    {1016, K::kButton,   "B&rowse",                           242, 176,  57,  15, kShownInAll},
    {1012, K::kStatic,   "(binary MPU):",                       7, 200,  60,   8, kShownInAll},
    {1022, K::kEdit,     "",                                   70, 198, 229,  14, kSh2a},
    {1013, K::kStatic,   "(binary DSP):",                       7, 219,  60,   8, kShownInAll},
    {1023, K::kEdit,     "",                                   70, 217, 229,  14, kSh2a},
    {1020, K::kButton,   "Re&load all",                         7, 300,  70,  16, kShownInAll},
    {1027, K::kCheckBox, "for &production",                   140, 303,  80,  10, kShownInAll},
    {1014, K::kButton,   "&Build file",                       229, 300,  70,  16, kShownInAll},
    {1021, K::kButton,   "Build &MOT...",                     150, 280,  70,  16, kShownInNone},
    {1,    K::kButton,   "OK",                                229, 280,  70,  16, kShownInNone},
    {2,    K::kButton,   "",                                    7, 280,  70,  16, kShownInNone},
};

// Per-layout texts for controls whose caption depends on the layout. The boot-image column holds
// nullptr for 1025 and 1024, whose shown-in masks leave out kBoot, while 1012 and 1013, shown in
// every layout, get an empty string there.
constexpr FormatterLayoutText kFormatterLayoutTexts[] = {
    // id   SH-3                          SH-2A                           boot image
    {1012, "",                           "(binary MPU): ",               ""},
    {1013, "",                           "(binary DSP): ",               ""},
    {1025, "Firmware for MPU (SH-3)",    "Firmware for MPU (SH-2A)",     nullptr},
    {1024, "Firmware for DSP (C6713)",   "Firmware for DSP (C6747)",     nullptr},
};

// The same seven ids as the kZone rows of kFormatterControls, listed by hand: a zone row added to
// that table is not reported by IsFormatterZoneId unless its id is added here too.
constexpr int kFormatterZoneIds[] = {1017, 1018, 1019, 1029, 1031, 1033, 1035};

}  // namespace

// Views over the static arrays, valid for the whole run of the program.
std::span<const FormatterControl> FormatterControls() { return kFormatterControls; }
std::span<const FormatterLayoutText> FormatterLayoutTexts() { return kFormatterLayoutTexts; }

// Linear search over the seven zone ids; any other id, 0 included, gives false.
bool IsFormatterZoneId(int id) {
  for (int zone : kFormatterZoneIds) {
    if (zone == id) return true;
  }
  return false;
}
