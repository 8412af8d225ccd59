#pragma once
// Firmware versions: the two forms a version text takes (major.minor and the
// older build number), the per-family rules that read them, and "N/A", the
// version of no firmware at all. Versions of every family compare by one rule:
// every major.minor version is newer than every build number, and "N/A" is
// older than everything.

#include <cstdint>
#include <string_view>

#include "framework/ref.h"
#include "programmer/firmware/firmware_interfaces.h"

bool CreateFirmwareVersionForQexNew(uint32_t major, uint32_t minor, Ref<IFirmwareVersion>* out);
bool CreateFirmwareVersionForQexOld(uint32_t build, Ref<IFirmwareVersion>* out);
bool CreateFirmwareVersionForHarvaNew(uint32_t major, uint32_t minor, Ref<IFirmwareVersion>* out);
bool CreateFirmwareVersionForHarvaOld(uint32_t build, Ref<IFirmwareVersion>* out);
bool CreateFirmwareVersionForMirelNew(uint32_t major, uint32_t minor, Ref<IFirmwareVersion>* out);
bool CreateFirmwareVersionForMirelOld(uint32_t build, Ref<IFirmwareVersion>* out);
// KV-13 units only ever had major.minor versions.
bool CreateFirmwareVersionForWrendalNew(uint32_t major, uint32_t minor, Ref<IFirmwareVersion>* out);

// The version rules. Qex processors, Harva devices and KV-41 units share one:
// "v<major>.<minor>", else "build_<n>" or "build <n>", else build 0, shown
// "[Unknown]"; it fails only when no object can be made. The KV-13 rule fails
// on texts shorter than two characters, reads "v<major>.<minor>" and "v<nm>"
// (one digit of minor), and gives 0.0 for anything else.
bool ParseVersionTextForQex(std::string_view text, Ref<IFirmwareVersion>* out);
bool ParseVersionTextForHarva(std::string_view text, Ref<IFirmwareVersion>* out);
bool ParseVersionTextForMirel(std::string_view text, Ref<IFirmwareVersion>* out);
bool ParseVersionTextForWrendal(std::string_view text, Ref<IFirmwareVersion>* out);

// The one "N/A" version, for a device whose version has not been read; always true.
bool GetFirmwareVersionNA(Ref<IFirmwareVersion>* out);
