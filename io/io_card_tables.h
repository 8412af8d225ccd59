#pragma once
// The keyword tables of the card factory.

#include <array>
#include <cstdint>

#include "io/card_event_generator.h"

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

// The names of the surround card's generators, in generator order.
extern const std::array<const char*, 4> SurroundGeneratorKeywords;
// The sample-rate generator's source names, index 0-6.
extern const std::array<const char*, 7> SurroundSampleRateNames;

// Device value of an input-format notification -> input-format index.
struct SurroundFormatCode {
  uint32_t deviceValue;
  int32_t index;
};
extern const std::array<SurroundFormatCode, 23> SurroundFormatCodeMap;

// The network card's generators with one source each, by name; the status
// generators are named "Tx%uStatus%u" and "Rx%uStatus%u".
struct CobranetGeneratorEntry {
  const char* aliases;
  CobranetGenerator generator;
};
extern const std::array<CobranetGeneratorEntry, 9> CobranetGeneratorTable;

// The network card's notification codes of the single-source generators.
struct CobranetNotifyEntry {
  uint32_t code;
  CobranetGenerator generator;
};
extern const std::array<CobranetNotifyEntry, 9> CobranetNotifyTable;

// The sources of a status generator: "Latency" 0, "BitDepth" 1.
extern const std::array<const char*, 2> CobranetStatusSourceNames;

// Pin modes: "ANALOG" 0, on 1, off 2.
extern const std::array<const char*, 3> GpioPinModeKeywords;
