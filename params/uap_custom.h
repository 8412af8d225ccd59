#pragma once
// Custom-value parameters: values that are neither a level, a switch nor a
// list item. Each class formats its own value:
//   packed switches  eight upper-case hex digits, switch 1 in bit 31
//   IPv4 address     "192.168.0.10", first octet most significant
//   text             the text in double quotes, not escaped
//   system text      as text; write-only
//   MAC address      "00-1A-2B-3C-4D-5E"; write-only
// The write-only kinds reach the update-list texts and feedback messages but
// cannot be read back, copied or driven by an action.

#include <cstdint>

#include "params/user_accessible_parameter.h"

// Switch i (counting from 0) is bit 31 - i, set when flags[i] is not 0;
// only the first 32 of count switches are kept.
bool CreateUapPackedOnOff(int32_t count, const char* flags, Ref<IUAP_Custom>* out);
bool CreateUapIpAddressV4(uint32_t address, Ref<IUAP_Custom>* out);
// A copy of the text; null is refused.
bool CreateUapString(const char* text, Ref<IUAP_Custom>* out);
// An empty text.
bool CreateUapSysDesc(Ref<IUAP_Custom>* out);
// Six zero bytes.
bool CreateUapMacAddress(Ref<IUAP_Custom>* out);
