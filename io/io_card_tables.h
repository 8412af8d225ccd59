#pragma once
// The keyword tables of the card factory.

#include <array>
#include <cstdint>

enum class AudioCardClass : uint8_t {
  Nin,       // inputs only: `inputs` channels
  Nout,      // outputs only: `outputs` channels
  In4Out4,   // exactly `inputs` in and `outputs` out (each 0 or 4)
  Surround,  // 8 inputs, outputs none
  Cobranet,  // 0, 8 or 16 each way
};

struct AudioCardEntry {
  const char* aliases;
  uint16_t typeCode;
  AudioCardClass cardClass;
  int32_t inputs;
  int32_t outputs;
};

extern const std::array<AudioCardEntry, 14> AudioCardKeywordTable;

struct GpioCardEntry {
  const char* aliases;
};

extern const std::array<GpioCardEntry, 1> GpioCardKeywordTable;
