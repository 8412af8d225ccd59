#pragma once
// The version information of a program file: the string values of its
// version resource, by name and by language and code page. The About box
// shows the program's own "ProductVersion" from it.

#include <cstdint>
#include <span>
#include <string_view>

#include "framework/com_types.h"
#include "framework/ref.h"

namespace wistra {

struct IFileVersionInfo : IUnknown {
  // Selects the language and code page GetValue answers for; always true.
  virtual bool SetLanguage(uint16_t language, uint16_t codePage) = 0;
  // The value stored under `name` for the selected language and code page,
  // empty when there is none. The text belongs to the object and stays valid
  // while it lives.
  virtual std::string_view GetValue(std::string_view name) = 0;

 protected:
  ~IFileVersionInfo() = default;
};

// Reads the version resource of `fileName`, or of the running program when
// it is null. False, with *out untouched, when the file has no version
// resource or it cannot be read.
bool CreateFileVersionInfo(const char* fileName, Ref<IFileVersionInfo>* out);

// The same from a version resource already in memory: the reading behind
// CreateFileVersionInfo.
bool CreateFileVersionInfoFromResource(std::span<const uint8_t> resource,
                                       Ref<IFileVersionInfo>* out);

// The About box's version line: "Wistra Version " and the product version.
std::string AboutVersionText(std::string_view productVersion);

}  // namespace wistra
