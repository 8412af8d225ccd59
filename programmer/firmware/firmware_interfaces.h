#pragma once
// The faces of the firmware catalogs: a family's catalog of firmware files,
// one file, a parsed version with the one rule by which versions compare, and
// an enumerator over a catalog's files. Texts are UTF-8; every operation that
// hands out an object hands out a reference of its own.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/com_types.h"
#include "framework/ref.h"

struct IFirmwareVersion : IUnknown {
  // "v1.002", "build 57", "[Unknown]" or "N/A"; always true.
  virtual bool GetText(std::string* text) = 0;
  // 1 when `other` is newer than this version, 0 when the same, -1 when older.
  virtual int32_t Compare(IFirmwareVersion* other) = 0;
  // Only versions of the old (build number) form, and "N/A" as build 0, have one.
  virtual bool GetBuildNumber(uint32_t* build) = 0;
  // Only versions of the new (major.minor) form have them.
  virtual bool GetMajorMinor(uint32_t* major, uint32_t* minor) = 0;
};

struct IFirmwareInfo : IUnknown {
  virtual bool GetVersion(Ref<IFirmwareVersion>* version) = 0;
  // The file's full path; false for the stand-in of "no firmware".
  virtual bool GetPath(std::string* path) = 0;
};

struct IEnumFirmwareInfo : IUnknown {
  // Fills `out` from the current position onwards and moves past what it
  // filled; S_OK when it filled at least one, else S_FALSE.
  virtual HRESULT Next(std::span<Ref<IFirmwareInfo>> out, uint32_t* fetched) = 0;
  virtual HRESULT Skip(uint32_t count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(Ref<IEnumFirmwareInfo>* out) = 0;
};

struct IFirmwareCol : IUnknown {
  // Adds the family's files found in `folder` (which ends in '/'); true when
  // every file found gave an entry.
  virtual bool Load(const std::string& folder) = 0;
  // The newest file, or the stand-in of "no firmware" when there is none.
  virtual bool GetLatest(Ref<IFirmwareInfo>* out) = 0;
  // The family's version rule applied to a version text a device reported.
  virtual bool ParseVersion(std::string_view text, Ref<IFirmwareVersion>* out) = 0;
  virtual HRESULT Enumerate(Ref<IEnumFirmwareInfo>* out) = 0;
  // The newest file whose version equals the version `text` stands for.
  virtual bool FindByVersionText(std::string_view text, Ref<IFirmwareInfo>* out) = 0;
};
