#pragma once
// Result words of the library's exports. The client compares them bit for
// bit, so the values never change. Kept here rather than shared with the
// other tools: the library is built on its own.

#include <cstdint>

namespace yoxtel {

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
// StartTransaction's argument errors.
inline constexpr HRESULT E_USB_LENGTH = static_cast<HRESULT>(0x80004006u);
inline constexpr HRESULT E_USB_NODATA = static_cast<HRESULT>(0x80004007u);
inline constexpr HRESULT E_USB_NOVALUE = static_cast<HRESULT>(0x80004008u);
inline constexpr HRESULT E_USB_SHORTBULK = static_cast<HRESULT>(0x80004009u);
inline constexpr HRESULT E_USB_MSGLENGTH = static_cast<HRESULT>(0x8000400Au);
inline constexpr HRESULT E_USB_MSGVALUE = static_cast<HRESULT>(0x8000400Bu);

// What the exports return for a handle that is not the live device object.
inline constexpr int32_t kUnknownHandle = -1;

}  // namespace yoxtel
