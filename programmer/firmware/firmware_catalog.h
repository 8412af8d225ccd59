#pragma once
// The firmware catalogs: one per device family, holding the family's firmware
// files of one folder, found by the file-name patterns of the family, newest
// first. A pattern is written "prefix:suffix"; a file named prefix + version
// text + suffix is one entry, its version read by the family's rule.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ref.h"
#include "programmer/firmware/firmware_interfaces.h"

// Each pattern is split at its first ':'; a pattern without one fails the
// creation, and the family then has no catalog.
bool CreateFirmwareCollectionForQex(std::span<const std::string> patterns, Ref<IFirmwareCol>* out);
bool CreateFirmwareCollectionForHarva(std::span<const std::string> patterns, Ref<IFirmwareCol>* out);
bool CreateFirmwareCollectionForMirel(std::span<const std::string> patterns, Ref<IFirmwareCol>* out);
bool CreateFirmwareCollectionForWrendal(std::span<const std::string> patterns, Ref<IFirmwareCol>* out);

// One firmware file; false when the family's rule reads no version from the text.
bool CreateFirmwareInfoForQex(std::string_view path, std::string_view versionText, Ref<IFirmwareInfo>* out);
bool CreateFirmwareInfoForHarva(std::string_view path, std::string_view versionText, Ref<IFirmwareInfo>* out);
bool CreateFirmwareInfoForMirel(std::string_view path, std::string_view versionText, Ref<IFirmwareInfo>* out);
bool CreateFirmwareInfoForWrendal(std::string_view path, std::string_view versionText, Ref<IFirmwareInfo>* out);

// Where a family's patterns come from: entries of one profile section, read
// in order, each standing for its default when the profile lacks it.
struct FirmwarePatternEntry {
  const char* name;  // null: the family has no such entry
  const char* fallback;
};

struct FirmwareCatalogProfile {
  const char* section;
  FirmwarePatternEntry entries[2];
  bool (*create)(std::span<const std::string> patterns, Ref<IFirmwareCol>* out);
};

// Qex processors, Harva devices, KV-41 units and KV-13 units, the order in
// which the programmer builds and loads its catalogs.
extern const FirmwareCatalogProfile kFirmwareCatalogProfiles[4];

// The settings store's answer for one entry: its text when present (empty
// stays empty), `fallback` when absent.
using ProfileTextReader =
    std::function<std::string(std::string_view section, std::string_view entry, std::string_view fallback)>;

// The family's pattern texts as the profile gives them, in entry order.
std::vector<std::string> ReadFirmwarePatterns(const FirmwareCatalogProfile& family, const ProfileTextReader& read);
