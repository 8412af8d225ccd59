#pragma once
// The GPIO card's own writers of its eight output pins. A pin writer turns
// the 32-bit value it is given into the pin's card command (code 10 + pin)
// and sends it straight to the card's host; the card makes each writer on
// first request and hands it the host it is attached to.

#include <cstdint>

#include "io/param_writer.h"

struct ICardHost;

inline constexpr int32_t kGpioPinCount = 8;
// Output pin i is driven by card command kGpioPinCommandBase + i.
inline constexpr uint32_t kGpioPinCommandBase = 10;

struct IParamWriterForGPO : IParamWriter {
  // Keeps the host, replacing an earlier one; null leaves the writer
  // without one. Always true.
  virtual bool SetHost(ICardHost* host) = 0;

 protected:
  ~IParamWriterForGPO() = default;
};

// A writer of pin 0 .. 7 without a host.
bool CreateGPOParamWriter(int32_t pin, Ref<IParamWriterForGPO>* out);

// The pin a pin text or a pin generator's name names: its number as atoi
// reads it (blanks and a plus sign may lead, the digits end at the first
// other character), "1" .. "8" for pins 0 .. 7. Anything else (no digit,
// 0, 9 or more, a negative number, a long digit run) names none.
bool ParseGpioPinText(const char* text, int32_t* pin);
