#pragma once
// Name objects give modules, terminals and parameters their texts. An indexed
// name (IName2) has one text and one flag per rendering kind (0 control-panel
// text, 1 serial-command text); the flag says whether the name applies to
// that kind at all.

#include <cstdint>

#include "framework/rc_object.h"

struct IName : IUnknown {
  // Writes the text and its NUL; returns the text's length, or -1 (nothing
  // written) when size cannot hold both.
  virtual int32_t GetName(char* buffer, int32_t size) = 0;
};

struct IName2 : IUnknown {
  virtual uint8_t GetFlag(uint32_t index) = 0;
  // Writes the text of rendering kind index and its NUL and returns its
  // length; a too-small buffer answers -1 or 0, depending on the class.
  virtual int32_t GetName(uint32_t index, char* buffer, int32_t size) = 0;
};

namespace Name {

// One entry of a conditional name: its text and whether it applies.
struct SourceEntry {
  const char* text;
  bool flag;
};

}  // namespace Name

// A heap copy of text (delete[] it), or null when text is null or the memory
// cannot be had.
char* DuplicateString(const char* text);

bool CreateFixedName(const char* text, Ref<IName>* out);
// One entry per rendering kind, in kind order, each followed by suffix when
// one is given.
bool CreateConditionalName(const Name::SourceEntry* begin, const Name::SourceEntry* end,
                           const char* suffix, Ref<IName2>* out);
bool CreateConditionalName(const Name::SourceEntry* begin, const Name::SourceEntry* end,
                           Ref<IName2>* out);
// The inner name's text for each kind with suffix appended.
bool CreateComplexName(IName2* inner, const char* suffix, Ref<IName2>* out);
